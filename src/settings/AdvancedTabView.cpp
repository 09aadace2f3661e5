/*
 * Builds a scrolling column of two cards, one to archive or unarchive the board and one to delete
 * it, and keeps them in step with the settings model. The constructor creates each widget once;
 * refresh then only changes texts, the archive icon and which widgets are visible, each time the
 * model reports a change. Archiving and deleting first go through a confirmation dialog, whose
 * callback acts on the model and then asks for this view to be dismissed. Unarchiving goes
 * straight to the model.
 */
#include "settings/AdvancedTabView.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/BoardSettingsModel.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/SettingsCard.h"
#include "ui/ActionButton.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/PrimaryActionColor.h"
#include "ui/ScrollColumn.h"
#include "ui/StatusColors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pellor {

namespace {

// Centres a 24 pixel icon in a fixed 32 pixel box, which leaves 4 pixels on each side and lets the
// texts of both cards start at the same x position.
QLabel* rowIcon(const QString& name)
{
    auto* label = new QLabel;
    label->setFixedSize(32, 32);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(name, QSize(24, 24), Palette::accentColor(), label->devicePixelRatioF()));
    return label;
}

} // namespace

// The member widgets are created without a parent and get one when their card's layout takes them
// in.
AdvancedTabView::AdvancedTabView(BoardSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_archiveIcon(rowIcon(QStringLiteral("archive")))
    , m_archiveTitle(new AccountLabel(QString(), AccountFonts::headline(), Palette::primaryText()))
    , m_archiveSubtitle(new AccountLabel(QString(), AccountFonts::caption(), Palette::secondaryLabel()))
    , m_archive(new ActionButton(QStringLiteral("Archive"), ActionButtonStyle::Variant::Primary))
    , m_unarchive(new ActionButton(QStringLiteral("Unarchive"), ActionButtonStyle::Variant::Primary))
    , m_delete(new ActionButton(QStringLiteral("Delete"), ActionButtonStyle::Variant::Primary))
    , m_lastBoard(new AccountLabel(QStringLiteral("Keep at least one board"), AccountFonts::callout(),
                                   StatusColors::systemOrange()))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(16);

    m_archiveSubtitle->setWordWrap(true);
    m_archive->setIcon(Icons::icon(QStringLiteral("archive"), QColor(Qt::white)));
    m_archive->setMinimumWidth(96);
    // Archive gets its own orange here, while Unarchive keeps the colour of the Primary variant.
    PrimaryActionColor::set(m_archive, StatusColors::systemOrange());
    m_unarchive->setIcon(Icons::icon(QStringLiteral("archive"), QColor(Qt::white)));
    m_unarchive->setMinimumWidth(96);
    auto* archive = new SettingsCard(Qt::Horizontal, 16, QMargins(16, 18, 16, 18), 16);
    auto* archiveTexts = new QVBoxLayout;
    archiveTexts->setSpacing(4);
    archiveTexts->addWidget(m_archiveTitle);
    archiveTexts->addWidget(m_archiveSubtitle);
    archive->contentLayout()->addWidget(m_archiveIcon);
    // The stretch of 1 gives the texts all the spare width, which pushes the buttons to the right
    // edge.
    archive->contentLayout()->addLayout(archiveTexts, 1);
    archive->contentLayout()->addWidget(m_archive);
    archive->contentLayout()->addWidget(m_unarchive);
    column->addWidget(archive);

    m_delete->setIcon(Icons::icon(QStringLiteral("trash"), QColor(Qt::white)));
    m_delete->setMinimumWidth(96);
    PrimaryActionColor::set(m_delete, Palette::systemRed());
    auto* remove = new SettingsCard(Qt::Horizontal, 16, QMargins(16, 18, 16, 18), 16);
    auto* deleteTexts = new QVBoxLayout;
    deleteTexts->setSpacing(4);
    deleteTexts->addWidget(new AccountLabel(QStringLiteral("Delete Board"), AccountFonts::headline(), Palette::primaryText()));
    auto* deleteSubtitle = new AccountLabel(
        QStringLiteral("Deleting removes the board and its items for everyone. This action cannot be undone."),
        AccountFonts::caption(), Palette::secondaryLabel());
    deleteSubtitle->setWordWrap(true);
    deleteTexts->addWidget(deleteSubtitle);
    // Icon and text share one widget so that refresh can show or hide the whole warning with a
    // single call.
    auto* warning = new QWidget;
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    auto* warningIcon = new QLabel;
    warningIcon->setPixmap(Icons::pixmap(QStringLiteral("warning"), QSize(14, 14), StatusColors::systemOrange(),
                                         warningIcon->devicePixelRatioF()));
    warningRow->addWidget(warningIcon);
    warningRow->addWidget(m_lastBoard);
    remove->contentLayout()->addWidget(rowIcon(QStringLiteral("trash")));
    remove->contentLayout()->addLayout(deleteTexts, 1);
    remove->contentLayout()->addWidget(m_delete);
    remove->contentLayout()->addWidget(warning);
    m_lastBoardRow = warning;
    column->addWidget(remove);
    column->addStretch(1);

    ScrollColumn::keepFocusInView(ScrollColumn::install(this, content));

    connect(m_archive, &QAbstractButton::clicked, this, &AdvancedTabView::presentArchiveDialog);
    connect(m_delete, &QAbstractButton::clicked, this, &AdvancedTabView::presentDeleteDialog);
    // The id is read at the click, not when connecting, so the action applies to the board the
    // model holds at that moment.
    connect(m_unarchive, &QAbstractButton::clicked, this, [this] { m_model.unarchiveBoard(m_model.board().id); });
    connect(&m_model, &BoardSettingsModel::changed, this, &AdvancedTabView::refresh);
    // A dialog names no board, so one left open across a switch would seem to ask about the new
    // board while still holding the old id.
    connect(&m_model, &BoardSettingsModel::boardSwitched, this, &AdvancedTabView::closeDialogs);
    // Comes last because refresh uses the buttons and the warning row set up above. Until it runs,
    // Archive and Unarchive are both in the card, and so are Delete and the warning.
    refresh();
}

void AdvancedTabView::refresh()
{
    const bool active = m_model.board().isActive;
    // The icon is drawn again on each refresh, because its colour is part of the pixmap: full
    // accent for an active board, 70% alpha for an archived one.
    m_archiveIcon->setPixmap(Icons::pixmap(QStringLiteral("archive"), QSize(24, 24),
                                           active ? Palette::accentColor() : Palette::withAlpha(Palette::accentColor(), 0.7),
                                           devicePixelRatioF()));
    m_archiveTitle->setText(active ? QStringLiteral("Archive Board") : QStringLiteral("Board Archived"));
    m_archiveSubtitle->setText(
        active ? QStringLiteral("Hide the board from the sidebar. You can bring it back from the Archived boards filter.")
               : QStringLiteral("This board is hidden in the Archived boards filter."));
    // Archive and Unarchive take turns in one place: the one that appears
    // takes the focus of the one that goes, rather than letting it move on
    // to Delete.
    ActionButton* shown = active ? m_archive : m_unarchive;
    ActionButton* hidden = active ? m_unarchive : m_archive;
    // The order matters: the new button must be visible before it can take the focus, and the
    // focus must be moved before the old one is hidden, since hiding a focused widget makes Qt
    // pass the focus on.
    shown->setVisible(true);
    if (hidden->hasFocus())
        shown->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
    // The last board cannot be deleted from here: at a count of 1 the warning takes the place of
    // Delete, and at 2 Delete is back.
    const bool lastBoard = m_model.boardCount() == 1;
    m_delete->setVisible(!lastBoard);
    m_lastBoardRow->setVisible(lastBoard);
}

// Does nothing for a dialog that is not open, so it can be called at any time.
void AdvancedTabView::closeDialogs()
{
    if (m_archiveDialog)
        m_archiveDialog->dismiss();
    if (m_deleteDialog)
        m_deleteDialog->dismiss();
}

void AdvancedTabView::presentArchiveDialog()
{
    // Clears away an earlier dialog first, so that this view has at most one confirmation open.
    closeDialogs();
    // The id is fixed when the dialog opens, so confirming archives the board the user was asked
    // about, whatever board the model holds by then.
    const QUuid boardId = m_model.board().id;
    // The dialog belongs to the window and its callback may outlive this view. The QPointer turns
    // null once the view is destroyed, and the callback then does nothing.
    QPointer<AdvancedTabView> self(this);
    m_archiveDialog = DangerConfirmationDialog::present(
        window(), QStringLiteral("Archive board?"),
        QStringLiteral("The board will move to the Archived list. You can restore it from there later."),
        QStringLiteral("Archive Board"), StatusColors::systemOrange(), [self, boardId] {
            if (!self)
                return;
            if (self->m_archiveDialog)
                self->m_archiveDialog->dismiss();
            self->m_model.archiveBoard(boardId);
            // Sent last, with the view not used afterwards, so a listener is free to close it in
            // response.
            emit self->dismissRequested();
        });
}

// Follows the same steps as presentArchiveDialog: one dialog at a time, the board id taken on
// opening, and a guarded callback.
void AdvancedTabView::presentDeleteDialog()
{
    closeDialogs();
    const QUuid boardId = m_model.board().id;
    QPointer<AdvancedTabView> self(this);
    m_deleteDialog = DangerConfirmationDialog::present(
        window(), QStringLiteral("Delete board?"),
        QStringLiteral("All items on this board will be permanently removed for everyone."),
        QStringLiteral("Delete Board"), Palette::systemRed(), [self, boardId] {
            if (!self)
                return;
            // The dialog goes away before the model is called, so it is no longer up when the
            // deletion changes the board list.
            if (self->m_deleteDialog)
                self->m_deleteDialog->dismiss();
            self->m_model.deleteBoard(boardId);
            emit self->dismissRequested();
        });
}

} // namespace pellor
