/*
 * Shows where a board is stored, with a button that opens an explanation in a popover. A click
 * only emits openRequested; the popover appears or goes when the owner answers with setOpen().
 * Whether it is open is read from m_popover, so there is no separate flag to keep in step.
 */
#include "settings/RemoteInfoView.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "ui/IconButton.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QHBoxLayout>

namespace pellor {

RemoteInfoView::RemoteInfoView(QWidget* parent)
    : QWidget(parent)
    , m_label(new AccountLabel(QString(), AccountFonts::body(), Palette::primaryText()))
    , m_info(new IconButton(QStringLiteral("info"), tr("About this storage"), nullptr, 14))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_label);
    row->addWidget(m_info);
    // The button inverts the owner's flag rather than setting it.
    connect(m_info, &QAbstractButton::clicked, this, [this] { emit openRequested(!isOpen()); });
    // Fills the label, which was created empty.
    setCloud(false);
}

QString RemoteInfoView::storageText() const
{
    return m_cloud ? QStringLiteral("In Cloud") : QStringLiteral("On My Mac");
}

QString RemoteInfoView::explanation(bool syncWithServer)
{
    return syncWithServer
        ? QStringLiteral("Stored in the cloud and shareable with others. Data remains available after reinstall/relogin.")
        : QStringLiteral("Not shared; stored only on this device. Removing the app removes the data. Nothing is sent "
                         "to servers.");
}

void RemoteInfoView::setCloud(bool syncWithServer)
{
    m_cloud = syncWithServer;
    m_label->setText(storageText());
}

void RemoteInfoView::setOpen(bool open)
{
    // Stops a second popover from being built, and ends the round trip when the owner answers
    // openRequested(false) after the popover has already closed.
    if (open == isOpen())
        return;
    if (!open) {
        m_popover->close();
        return;
    }
    auto* popover = new Popover(this);
    // Each opening builds a new popover with the text for the current storage, and closing it
    // deletes it.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new AccountLabel(explanation(m_cloud), AccountFonts::caption(), Palette::primaryText());
    text->setWordWrap(true);
    text->setFixedWidth(260);
    text->setContentsMargins(12, 10, 12, 10);
    popover->setContentWidget(text);
    m_popover = popover;
    // Dismissing the popover (a click outside, Escape) clears the owner's flag.
    connect(popover, &Popover::closed, this, [this] {
        // Cleared by hand before the signal, because deletion on close is deferred: the QPointer
        // would still be set and isOpen() would tell the owner the wrong thing.
        m_popover = nullptr;
        emit openRequested(false);
    });
    popover->showAnchored(m_info, Popover::Edge::Below);
}

} // namespace pellor
