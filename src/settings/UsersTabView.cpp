/*
 * Builds the Users tab from the board settings model and replaces its whole content when the shown
 * data changes. Each model change runs refresh(), which compares a text key of that data with the
 * last one and calls rebuild() on a difference. The rebuild notes the chosen member and the focus,
 * makes new cards, and hands both on before the old content goes. Button clicks go to the model,
 * and what they change comes back through the same refresh. The two confirmation dialogs live
 * outside the rebuilt content, so a rebuild leaves them open.
 */
#include "settings/UsersTabView.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/BoardSettingsModel.h"
#include "settings/DangerConfirmationDialog.h"
#include "settings/MemberList.h"
#include "settings/MemberRow.h"
#include "settings/RefreshMembersButton.h"
#include "settings/SettingsCard.h"
#include "ui/ActionButton.h"
#include "ui/BusyButton.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/ScrollColumn.h"
#include "ui/Spinner.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pellor {

namespace {

QLabel* iconLabel(const QString& name, int size)
{
    auto* label = new QLabel;
    label->setFixedSize(32, 32);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(name, QSize(size, size), Palette::accentColor(), label->devicePixelRatioF()));
    return label;
}

// The returned layout has no parent yet: the caller must add it to a card's layout, which then
// takes over the labels.
QVBoxLayout* textStack(const QString& title, const QStringList& captions)
{
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    stack->addWidget(new AccountLabel(title, AccountFonts::headline(), Palette::primaryText()));
    for (const QString& caption : captions)
        stack->addWidget(new AccountLabel(caption, AccountFonts::caption(), Palette::secondaryLabel()));
    return stack;
}

} // namespace

UsersTabView::UsersTabView(BoardSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_column(new QVBoxLayout)
{
    auto* holder = new QWidget;
    // From here the holder owns m_column; rebuild() swaps the widget inside it, while the scroll
    // area around it stays for the life of the tab.
    holder->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_scroll = ScrollColumn::install(this, holder);
    ScrollColumn::keepFocusInView(m_scroll);

    connect(&m_model, &BoardSettingsModel::changed, this, &UsersTabView::refresh);
    // Confirmations belong to the board they were opened on.
    connect(&m_model, &BoardSettingsModel::boardSwitched, this, [this] {
        // Only the transfer dialog is closed here. The removal dialog follows the model's own
        // state in syncRemovalDialog().
        if (m_transferDialog)
            m_transferDialog->dismiss();
    });
    // The first call always builds: m_shownKey is still empty, while a joined key holds at least
    // its separators.
    refresh();
}

// Collects what the cards display into one key and rebuilds only if it differs from the last. A
// missing invitation code enters the key as U+0001, so it is not mistaken for an empty one.
// Anything newly shown in the tab has to be added to the key, or its changes will not appear.
void UsersTabView::refresh()
{
    const Board& board = m_model.board();
    // Rebuilt only when something shown changed, so an open menu or a
    // pressed button is not pulled away by an unrelated change.
    QStringList key{board.id.toString(), QString::number(board.syncWithServer), QString::number(board.isActive),
                    QString::number(m_model.currentUserIsOwner()), m_model.invitationCode().value_or(QStringLiteral("\x01")),
                    QString::number(m_model.isGenerating()), QString::number(m_model.isLoadingUsers()),
                    m_model.membersSubtitle()};
    // Members enter in display order, so a mere change of order also leads to a rebuild.
    for (const BoardUser& user : m_model.sortedUsers())
        key << user.userId.toString() << user.email << user.role.text() << user.grantedAt;
    // The separator keeps neighbouring fields apart: without it "ab", "c" and "a", "bc" would give
    // the same key.
    const QString joined = key.join(u'\x1f');
    if (joined != m_shownKey) {
        m_shownKey = joined;
        rebuild();
    }
    // Called even when the key is unchanged, because the pending removal is not part of it.
    syncRemovalDialog();
}

void UsersTabView::rebuild()
{
    // The tab is made anew: the row chosen last stays chosen, and the control
    // with the focus hands it to its successor before the old one goes, so a
    // keyboard user keeps their place and their next key acts where they are.
    QWidget* previous = m_content;
    // The id is kept, not the row, since the row goes away with the old content.
    std::optional<QUuid> chosen;
    if (m_members) {
        if (const MemberRow* current = m_members->current())
            chosen = current->user().userId;
    }
    // Has to come before the pointers are cleared: focusPlace() recognises the focused control by
    // comparing it with them.
    const FocusPlace focus = focusPlace();
    // Each is made anew below, or is not shown at all.
    m_generate = nullptr;
    m_copy = nullptr;
    m_regenerate = nullptr;
    m_refresh = nullptr;
    m_members = nullptr;

    m_content = new QWidget;
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const Board& board = m_model.board();
    if (!board.syncWithServer) {
        stack->addWidget(new AccountLabel(tr("User management is only available for cloud boards."),
                                          AccountFonts::caption(), Palette::secondaryLabel()));
    } else {
        // Members who do not own the board get no invitation card at all, neither the active nor
        // the archived one.
        if (m_model.currentUserIsOwner())
            stack->addWidget(board.isActive ? invitationCard() : archivedCard());
        stack->addWidget(membersCard());
    }
    stack->addStretch(1);
    m_column->addWidget(m_content);
    // Shown now, not once the layout gets round to it: nothing takes a click
    // or the focus in between.
    m_content->show();

    // Looked up by id, as the member may now sit at another position. If a member row had the
    // focus, restoreFocus() sets the current row once more.
    if (m_members && chosen)
        m_members->setCurrent(m_members->rowOf(*chosen));
    // The old content is still in place here, so the focus moves straight from the old control to
    // the new one. Hiding the old one first would let Qt pass the focus to some other widget.
    restoreFocus(focus);
    if (previous) {
        m_column->removeWidget(previous);
        previous->hide();
        // Deleted later, not at once: a click on one of the old buttons may be what led here, and
        // its handler is then still running.
        previous->deleteLater();
    }
}

// Describes the focused control by its role rather than its pointer, so the description still
// holds after the controls are replaced.
UsersTabView::FocusPlace UsersTabView::focusPlace() const
{
    using Control = FocusPlace::Control;
    // The window's focus, also while another window is active.
    QWidget* focused = window()->focusWidget();
    // Also covers the first build, when there is no content yet. The default result is
    // Control::none, which makes restoreFocus() leave the focus alone.
    if (!m_content || !focused || !m_content->isAncestorOf(focused))
        return {};
    // A control that is not shown is a null pointer and cannot match, since focused is not null
    // here.
    if (focused == m_generate)
        return {.control = Control::generate};
    if (focused == m_copy)
        return {.control = Control::copy};
    if (focused == m_regenerate)
        return {.control = Control::regenerate};
    if (focused == m_refresh)
        return {.control = Control::refresh};
    // Both id and position are kept: the id finds the same member again, the position serves when
    // that member is gone.
    if (auto* row = qobject_cast<MemberRow*>(focused); row && m_members) {
        const qsizetype at = m_members->rows().indexOf(row);
        if (at >= 0)
            return {.control = Control::member, .member = row->user().userId, .memberAt = at};
    }
    // Something else inside the content had the focus. It has no known successor, so the focus
    // will end on the column.
    return {.control = Control::other};
}

// Picks the successor for the remembered control, falling back to a related one where the card has
// changed its form. The pointers must already name the new controls.
void UsersTabView::restoreFocus(const FocusPlace& place)
{
    using Control = FocusPlace::Control;
    // Taking plain QWidget pointers lets the two candidates be of different button classes.
    const auto either = [](QWidget* control, QWidget* otherwise) { return control ? control : otherwise; };
    QWidget* next = nullptr;
    switch (place.control) {
    case Control::none:
        return; // the focus is elsewhere in the window: it stays there
    case Control::generate:
        // The code that arrived takes the button's place; its copy button comes first.
        next = either(m_generate, m_copy);
        break;
    // If the code is gone, the Generate button stands where the copy button was.
    case Control::copy:
        next = either(m_copy, m_generate);
        break;
    case Control::regenerate:
        next = either(m_regenerate, m_generate);
        break;
    // Null once the user no longer owns the board; the focus then goes to the column.
    case Control::refresh:
        next = m_refresh;
        break;
    case Control::member:
        // The same member's new row, or the row now in its place.
        if (m_members && !m_members->rows().isEmpty()) {
            // The id is always present here, because focusPlace() sets it together with
            // Control::member.
            MemberRow* row = m_members->rowOf(*place.member);
            if (!row)
                row = m_members->rows().at(std::min(place.memberAt, m_members->rows().size() - 1));
            // Keeps the list's chosen row and the focused row the same. Example for a vanished
            // member: with the focus on index 3 of 4 rows and 3 rows left, min(3, 2) picks the new
            // last row; from index 1 it would be the row that moved up to 1.
            m_members->setCurrent(row);
            next = row;
        }
        break;
    case Control::other:
        break;
    }
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing in its place: the focus rests on the column, where no key acts
    // on anything, rather than passing on to whichever control comes next.
    ScrollColumn::restFocusOn(m_scroll);
}

// Shows either the current code with copy and regenerate buttons, or the Generate button. Only the
// buttons of the form shown are assigned; the others stay null from rebuild(), and restoreFocus()
// relies on that.
QWidget* UsersTabView::invitationCard()
{
    auto* card = new SettingsCard(Qt::Horizontal, 16, QMargins(16, 6, 16, 6), 16);
    QBoxLayout* row = card->contentLayout();
    row->addWidget(iconLabel(QStringLiteral("link"), 24));
    row->addLayout(textStack(QStringLiteral("Invite Members"), {QStringLiteral("One-time code expires in 10 min.")}));
    row->addStretch(1);

    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setSpacing(6);
    const bool generating = m_model.isGenerating();
    if (const std::optional<QString>& code = m_model.invitationCode()) {
        areaLayout->setContentsMargins(0, 9, 0, 9);
        auto* codeLabel = new AccountLabel(*code, AccountFonts::headline(), Palette::primaryText());
        QFont mono = codeLabel->font();
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        codeLabel->setFont(mono);
        codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        codeLabel->setContentsMargins(10, 6, 10, 6);
        // HexArgb writes the colours with their alpha, which the plain #RRGGBB form would drop.
        codeLabel->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                     .arg(Palette::subtleFill().name(QColor::HexArgb),
                                          Palette::hairline().name(QColor::HexArgb)));
        areaLayout->addWidget(codeLabel);
        m_copy = new IconButton(QStringLiteral("copy"), QStringLiteral("Copy invite code"), nullptr, 14);
        // The handler needs its own copy: code is a reference whose scope ends with this block,
        // long before a click.
        const QString copied = *code;
        connect(m_copy, &QAbstractButton::clicked, this, [this, copied] { copyInvitationCode(copied); });
        areaLayout->addWidget(m_copy);
        m_regenerate = new IconButton(QStringLiteral("refresh"), QStringLiteral("Generate a new code"), nullptr, 14);
        // Busy rather than disabled, here and on Generate Code: a code asked
        // for by keys keeps the focus where the keys were.
        BusyButton::setBusy(m_regenerate, generating);
        connect(m_regenerate, &QAbstractButton::clicked, this, [this] { m_model.generateInvitationCode(); });
        areaLayout->addWidget(m_regenerate);
    } else {
        areaLayout->setContentsMargins(0, 8, 0, 8);
        m_generate = new ActionButton(QStringLiteral("Generate Code"), ActionButtonStyle::Variant::Primary);
        m_generate->setIcon(Icons::icon(QStringLiteral("sparkles"), QColor(Qt::white)));
        m_generate->setMinimumWidth(158);
        BusyButton::setBusy(m_generate, generating);
        // While a code is being fetched the button is dimmed and a spinner stands before it.
        // Without an invitation code this is the only sign of progress besides the busy state.
        if (generating) {
            auto* dim = new QGraphicsOpacityEffect(m_generate);
            dim->setOpacity(0.6);
            m_generate->setGraphicsEffect(dim);
            auto* spinner = new Spinner(area, 14);
            spinner->start();
            areaLayout->addWidget(spinner);
        }
        connect(m_generate, &QAbstractButton::clicked, this, [this] { m_model.generateInvitationCode(); });
        areaLayout->addWidget(m_generate);
    }
    row->addWidget(area, 0, Qt::AlignVCenter);
    return card;
}

QWidget* UsersTabView::archivedCard()
{
    auto* card = new SettingsCard(Qt::Horizontal, 16, QMargins(16, 12, 16, 12), 16);
    QBoxLayout* row = card->contentLayout();
    row->addWidget(iconLabel(QStringLiteral("link"), 24));
    row->addLayout(textStack(QStringLiteral("Invites unavailable"),
                             {QStringLiteral("Archived boards are read-only."),
                              QStringLiteral("Unarchive this board to invite members")}));
    row->addStretch(1);
    // Set on the card itself, so icon and texts fade together. The card takes ownership of the
    // effect.
    auto* dim = new QGraphicsOpacityEffect(card);
    dim->setOpacity(0.8);
    card->setGraphicsEffect(dim);
    return card;
}

// Builds the header and, below it, either the member list or a placeholder. m_members is set only
// when there are members, so its users have to check it for null.
QWidget* UsersTabView::membersCard()
{
    auto* card = new SettingsCard(Qt::Vertical, 16, QMargins(20, 18, 20, 18), 16);
    QBoxLayout* column = card->contentLayout();

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new AccountLabel(QStringLiteral("Members"), AccountFonts::sized(12.5, QFont::DemiBold),
                                       Palette::primaryText()));
    titles->addWidget(new AccountLabel(m_model.membersSubtitle(), AccountFonts::caption(), Palette::secondaryLabel()));
    header->addLayout(titles);
    header->addStretch(1);
    // Only an owner gets the refresh button; for others m_refresh stays null.
    if (m_model.board().syncWithServer && m_model.currentUserIsOwner()) {
        m_refresh = new RefreshMembersButton;
        m_refresh->setLoading(m_model.isLoadingUsers());
        connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model.refreshBoardDetails(true, false); });
        header->addWidget(m_refresh, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    const QList<BoardUser> users = m_model.sortedUsers();
    if (users.isEmpty()) {
        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 12, 0, 12);
        // The loading line appears only while there is nothing to list. Members already known stay
        // visible during a reload.
        if (m_model.isLoadingUsers()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            auto* spinner = new Spinner(nullptr, 14);
            spinner->start();
            row->addWidget(spinner);
            row->addWidget(new AccountLabel(QStringLiteral("Fetching latest members…"), AccountFonts::callout(),
                                            Palette::secondaryLabel()));
            row->addStretch(1);
            emptyLayout->addLayout(row);
        } else {
            emptyLayout->setSpacing(8);
            emptyLayout->addWidget(
                new AccountLabel(QStringLiteral("No collaborators yet"), AccountFonts::headline(), Palette::primaryText()));
            emptyLayout->addWidget(new AccountLabel(QStringLiteral("Generate an invite to bring teammates into this board."),
                                                    AccountFonts::caption(), Palette::secondaryLabel()));
        }
        column->addWidget(empty);
        return card;
    }
    m_members = new MemberList;
    for (qsizetype i = 0; i < users.size(); ++i) {
        const BoardUser& user = users[i];
        MemberRow::Options options;
        options.isCurrentUser = m_model.isCurrentUser(user);
        options.metadata = m_model.metadataDescription(user);
        // Dividers go between rows only: of three members, rows 0 and 1 have one and row 2 has
        // none.
        options.showDivider = i < users.size() - 1;
        options.currentUserIsOwner = m_model.currentUserIsOwner();
        auto* row = new MemberRow(user, options);
        row->setObjectName(QStringLiteral("memberRow"));
        connect(row, &MemberRow::removeRequested, this,
                [this](const BoardUser& member) { m_model.presentMemberRemovalDialog(member); });
        connect(row, &MemberRow::transferRequested, this, &UsersTabView::presentTransferDialog);
        m_members->addRow(row);
    }
    column->addWidget(m_members);
    return card;
}

// Brings the dialog in line with the model: dismisses it when no removal is pending, and presents
// it when one is and no dialog is open. A remove request from a row therefore only changes the
// model.
void UsersTabView::syncRemovalDialog()
{
    const bool open = m_model.showRemoveMemberDialog() && m_model.memberPendingRemoval();
    if (!open) {
        if (m_removalDialog)
            m_removalDialog->dismiss();
        return;
    }
    // A dialog on its way out does not count as open, so a new request during its dismissal still
    // gets a dialog of its own.
    if (m_removalDialog && !m_removalDialog->isDismissing())
        return;
    // Copied out of the model, whose pending member may be cleared while the texts are still
    // needed.
    const BoardUser member = *m_model.memberPendingRemoval();
    // The dialog belongs to the window and not to this tab, so its callback checks that the model
    // still exists.
    QPointer<BoardSettingsModel> model(&m_model);
    m_removalDialog = DangerConfirmationDialog::present(
        window(), QStringLiteral("Remove member?"),
        member.email + QStringLiteral(" will immediately lose access to this board."), QStringLiteral("Remove Member"),
        Palette::systemRed(), [model] {
            if (model)
                model->confirmMemberRemoval();
        });
    connect(m_removalDialog, &DangerConfirmationDialog::cancelled, this, [this] {
        // A cancel that arrives after the model has already closed the removal has nothing left to
        // do.
        if (m_model.showRemoveMemberDialog())
            m_model.closeMemberRemovalDialog();
    });
}

void UsersTabView::presentTransferDialog(const BoardUser& user)
{
    // One transfer at a time: a further request is ignored while a dialog is open, even if it
    // names another member.
    if (m_transferDialog && !m_transferDialog->isDismissing())
        return;
    // The board is captured now; a switch of board closes the dialog.
    const QUuid boardId = m_model.board().id;
    QPointer<BoardSettingsModel> model(&m_model);
    QPointer<UsersTabView> self(this);
    m_transferDialog = DangerConfirmationDialog::present(
        window(), QStringLiteral("Change ownership?"),
        user.email + QStringLiteral(" will be the new Owner of this board"), QStringLiteral("Change ownership"),
        Palette::systemRed(), [self, model, user, boardId] {
            // No model state closes this dialog, unlike the removal one, so the callback does it,
            // before the ownership change sets off further updates.
            if (self && self->m_transferDialog)
                self->m_transferDialog->dismiss();
            if (model)
                model->changeOwnership(user, boardId);
        });
}

void UsersTabView::copyInvitationCode(const QString& code)
{
    // Names the ordinary clipboard, not the separate mouse selection some platforms have.
    QGuiApplication::clipboard()->setText(code, QClipboard::Clipboard);
}

// Empty for a local board and while there are no members to list.
QList<MemberRow*> UsersTabView::rows() const
{
    return m_members ? m_members->rows() : QList<MemberRow*>();
}

QStringList UsersTabView::shownTexts() const
{
    QStringList texts;
    if (!m_content)
        return texts;
    // Searching below m_content leaves out old content still waiting for deletion. Icon labels
    // hold a pixmap and no text, so they are skipped.
    for (const QLabel* label : m_content->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

} // namespace pellor
