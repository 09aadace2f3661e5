/*
 * Builds a header with the board name, status tabs and buttons above a centred label, and keeps it
 * in step with two models. Clicks go out to the content model or the window manager; changes come
 * back through the models' signals to showBoard and showTab, which read the current state afresh
 * rather than take it from the signal. The constructor runs both once after connecting, so the
 * first display waits for no signal.
 */
#include "app/WorkspacePlaceholder.h"

#include "app/ContentViewModel.h"
#include "app/IconButton.h"
#include "boards/BoardViewModel.h"
#include "ui/Palette.h"
#include "ui/WindowDragArea.h"
#include "ui/WindowManager.h"

#include <QButtonGroup>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellor {

namespace {

// The value is passed on to the settings window as it is: nullopt from the gear button, "users"
// from the invite button.
void openBoardSettings(const std::optional<QString>& value)
{
    closeAuxiliaryWindows();
    WindowManager::shared().open(WindowID::BoardSettings, value);
}

} // namespace

WorkspacePlaceholder::WorkspacePlaceholder(BoardViewModel& boards, ContentViewModel& content, QWidget* parent)
    : QWidget(parent)
    , m_boards(boards)
    , m_content(content)
    , m_boardName(new QLabel(this))
    , m_showSidebar(new IconButton(QStringLiteral("sidebar"), tr("Show sidebar"), this, 16))
    , m_settings(new IconButton(QStringLiteral("gear"), tr("Board Settings"), this, 16))
    , m_invite(new IconButton(QStringLiteral("person-add"), tr("Invite"), this, 16))
{
    // Board names are free text; plain format keeps Qt from reading markup in them.
    m_boardName->setTextFormat(Qt::PlainText);
    QFont nameFont = m_boardName->font();
    // Scales the inherited font rather than fixing a size: 10 points become 13.5.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.35);
    nameFont.setBold(true);
    m_boardName->setFont(nameFont);
    m_boardName->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::primaryText().name()));

    auto* header = new QWidget(this);
    WindowDragArea::install(header);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(m_showSidebar);
    // The stretch gives the name the spare width, which pushes the tabs and buttons to the far
    // end.
    headerLayout->addWidget(m_boardName, 1);

    // A button group is exclusive by default, so checking one tab unchecks the one before.
    auto* tabs = new QButtonGroup(this);
    const QStringList titles{tr("Todo"), tr("In Progress"), tr("Done")};
    for (int index = 0; index < titles.size(); ++index) {
        auto* tab = new QPushButton(titles.at(index), header);
        tab->setCheckable(true);
        tab->setFlat(true);
        tab->setCursor(Qt::PointingHandCursor);
        // The checked background is written as #AARRGGBB to keep its transparency, which a plain
        // name() would drop.
        tab->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 4px 12px; border-radius: 7px; }"
                                          "QPushButton:checked { color: %2; background: %3; }")
                               .arg(Palette::labelText().name(), Palette::primaryText().name(),
                                    Palette::accentFill().name(QColor::HexArgb)));
        tabs->addButton(tab, index);
        headerLayout->addWidget(tab);
        m_tabs.append(tab);
    }
    headerLayout->addSpacing(8);
    headerLayout->addWidget(m_invite);
    headerLayout->addWidget(m_settings);

    auto* empty = new QLabel(tr("The board's items will show here."), this);
    empty->setTextFormat(Qt::PlainText);
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::mutedGrayText().name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(empty, 1);

    // idClicked comes from clicks and not from setChecked, so showTab can check a tab without
    // calling back into the model.
    connect(tabs, &QButtonGroup::idClicked, this,
            [this](int index) { m_content.setCurrentView(static_cast<ViewMode>(index)); });
    connect(m_showSidebar, &QAbstractButton::clicked, this, [this] { m_content.toggleSidebar(); });
    connect(m_settings, &QAbstractButton::clicked, this, [] { openBoardSettings(std::nullopt); });
    connect(m_invite, &QAbstractButton::clicked, this, [] { openBoardSettings(QStringLiteral("users")); });
    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, &WorkspacePlaceholder::showBoard);
    // The list matters as well as the selection: a board can enter or leave it while the selected
    // id stays the same.
    connect(&m_boards, &BoardViewModel::boardsChanged, this, &WorkspacePlaceholder::showBoard);
    connect(&m_content, &ContentViewModel::currentViewChanged, this, &WorkspacePlaceholder::showTab);
    connect(&m_content, &ContentViewModel::sidebarHiddenChanged, this,
            [this] { m_showSidebar->setVisible(m_content.isSidebarHidden()); });
    // The button shows only while the sidebar is hidden; the signal above reports later changes,
    // so the starting state is set here.
    m_showSidebar->setVisible(m_content.isSidebarHidden());
    showBoard();
    showTab();
}

void WorkspacePlaceholder::showBoard()
{
    // Before the first load the engine holds a stand-in board that is not listed.
    const Board& selected = m_boards.selectedBoard();
    // Matched by id. An unlisted board gives a blank name and turns both buttons off.
    const bool listed = std::any_of(m_boards.boards().cbegin(), m_boards.boards().cend(),
                                       [&](const Board& board) { return board.id == selected.id; });
    m_boardName->setText(listed ? selected.name : QString());
    m_settings->setEnabled(listed);
    // Inviting also needs a board that syncs with the server, so a listed local board has its
    // settings enabled but not its invite button.
    m_invite->setEnabled(listed && selected.syncWithServer);
}

void WorkspacePlaceholder::showTab()
{
    const int index = static_cast<int>(m_content.currentView());
    // value gives null for an index outside the list, in which case the checked tab stays as it
    // was.
    if (QAbstractButton* tab = m_tabs.value(index))
        tab->setChecked(true);
}

} // namespace pellor
