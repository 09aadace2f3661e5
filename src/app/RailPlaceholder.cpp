/*
 * Lays out a narrow column with two checkable buttons for the sidebar mode and one that opens the
 * account window. The mode itself lives in ContentViewModel: a click sets it there, and the
 * model's sidebarModeChanged signal runs showMode(), which reads the mode back and sets both check
 * marks from it. The widget keeps a plain reference to the model, so the model must outlive it.
 */
#include "app/RailPlaceholder.h"

#include "app/ContentViewModel.h"
#include "app/IconButton.h"
#include "ui/PaddedDivider.h"
#include "ui/Palette.h"
#include "ui/WindowManager.h"

#include <QVBoxLayout>

namespace pellor {

RailPlaceholder::RailPlaceholder(ContentViewModel& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_active(new IconButton(QStringLiteral("board"), tr("Boards"), this))
    , m_archived(new IconButton(QStringLiteral("archive"), tr("Archived Boards"), this))
    , m_account(new IconButton(QStringLiteral("person"), tr("Account"), this))
{
    setFixedWidth(railWidth);
    m_active->setCheckable(true);
    m_archived->setCheckable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topInset, 0, 14);
    layout->setSpacing(8);
    layout->addWidget(m_active, 0, Qt::AlignHCenter);
    layout->addWidget(m_archived, 0, Qt::AlignHCenter);
    layout->addWidget(new PaddedDivider(Palette::hairline(), 14, this));
    // Takes up the spare height, which keeps the account button at the bottom.
    layout->addStretch();
    layout->addWidget(m_account, 0, Qt::AlignHCenter);

    connect(m_active, &QAbstractButton::clicked, this, [this] { m_content.setSidebarMode(SidebarMode::active); });
    connect(m_archived, &QAbstractButton::clicked, this, [this] { m_content.setSidebarMode(SidebarMode::archived); });
    connect(m_account, &QAbstractButton::clicked, this, [] {
        closeAuxiliaryWindows();
        WindowManager::bringToFront(WindowManager::shared().open(WindowID::AccountDetails));
    });
    connect(&m_content, &ContentViewModel::sidebarModeChanged, this, &RailPlaceholder::showMode);
    // The signal reports only later changes, so the marks for the current mode are set here.
    showMode();
}

void RailPlaceholder::showMode()
{
    m_active->setChecked(m_content.sidebarMode() == SidebarMode::active);
    m_archived->setChecked(m_content.sidebarMode() == SidebarMode::archived);
}

} // namespace pellor
