/*
 * Builds the General tab as a scrolling column of cards and keeps it in step with a
 * BoardSettingsModel. Clicks and edits are handed to the model, and its changed signal leads back
 * to refresh(), which writes the model's state into the widgets again. The name card is a stack of
 * two pages, the name at index 0 and the editor at index 1. The name field is both written by this
 * code and listened to, so m_writingField marks the code's own writes and m_fieldText remembers
 * the last text settled on.
 */
#include "settings/GeneralTabView.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/BoardSettingsModel.h"
#include "settings/EmojiSelectionButton.h"
#include "settings/EntitlementsCard.h"
#include "settings/RemoteInfoView.h"
#include "settings/SettingsCard.h"
#include "settings/ToggleSwitch.h"
#include "ui/ActionButton.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/ScrollColumn.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>

namespace pellor {

namespace {

// One line of plain text, cut in the middle when it does not fit.
class MiddleElidedLabel : public AccountLabel {
public:
    using AccountLabel::AccountLabel;
    // The whole text stays in m_full and is cut afresh from there, so a name shortened in a narrow
    // window comes back in full when the label widens.
    void setFullText(const QString& text)
    {
        m_full = text;
        // A name is never markup, not even in its tooltip.
        setToolTip(text.isEmpty() ? QString() : QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped()));
        elide();
    }
    QString fullText() const { return m_full; }
    // The small fixed width lets a layout squeeze the label below the length of its text; the base
    // class would ask for room for the text as shown.
    QSize minimumSizeHint() const override { return {40, AccountLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override
    {
        // Measured on the full text, not on the cut one: otherwise a shortened label would ask
        // only for the width it already has and would not grow back. The 2 leaves a little slack
        // beyond the measured width.
        return {fontMetrics().horizontalAdvance(m_full) + 2, AccountLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        AccountLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(0, width()))); }
    QString m_full;
};

// The value takes the stretch and is aligned to the right edge, with a gap of at least 32 between
// it and the title.
SettingsCard* titledCard(const QString& title, QWidget* value)
{
    auto* card = new SettingsCard(Qt::Horizontal, 14, QMargins(16, 14, 16, 14), 0);
    card->contentLayout()->addWidget(
        new AccountLabel(title, AccountFonts::body(QFont::Medium), Palette::primaryText()));
    card->contentLayout()->addSpacing(32);
    card->contentLayout()->addWidget(value, 1, Qt::AlignRight | Qt::AlignVCenter);
    return card;
}

} // namespace

// The widgets are made without a parent and get one when they are placed in a layout or in the
// stack. m_nameLabel is declared as a QLabel but must be a MiddleElidedLabel, since refresh()
// casts it without a check. The model is held by reference and has to outlive the view.
GeneralTabView::GeneralTabView(BoardSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_nameCard(new QStackedWidget)
    , m_nameLabel(new MiddleElidedLabel(QString(), AccountFonts::body(QFont::Medium), Palette::primaryText()))
    , m_rename(new IconButton(QStringLiteral("pencil"), QStringLiteral("Rename board"), nullptr, 16))
    , m_archived(new AccountLabel(QStringLiteral("Archived"), AccountFonts::caption(QFont::DemiBold),
                                  Palette::secondaryLabel()))
    , m_emoji(new EmojiSelectionButton(32))
    , m_nameField(new QLineEdit)
    , m_save(new ActionButton(QStringLiteral("Save"), ActionButtonStyle::Variant::Primary))
    , m_cancel(new ActionButton(QStringLiteral("Cancel"), ActionButtonStyle::Variant::Secondary))
    , m_owner(new AccountLabel(QString(), AccountFonts::body(), Palette::secondaryLabel()))
    , m_storage(new RemoteInfoView)
    , m_usage(new EntitlementsCard)
    , m_quickCapture(new ToggleSwitch)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The name card: the name with its rename button, or the editor row.
    auto* viewing = new QWidget;
    auto* viewingRow = new QHBoxLayout(viewing);
    viewingRow->setContentsMargins(0, 0, 0, 0);
    viewingRow->setSpacing(8);
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_archived->setContentsMargins(8, 2, 8, 2);
    m_archived->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                  .arg(Palette::withAlpha(Palette::secondaryLabel(), 0.12).name(QColor::HexArgb)));
    viewingRow->addWidget(m_nameLabel, 1);
    viewingRow->addWidget(m_rename);
    viewingRow->addWidget(m_archived);
    // The first page added gets index 0 and the editor below gets index 1; refresh() and
    // showsEditor() rely on this order.
    m_nameCard->addWidget(titledCard(QStringLiteral("Board Name"), viewing));

    auto* editor = new SettingsCard(Qt::Horizontal, 14, QMargins(16, 14, 16, 14), 10);
    m_nameField->setPlaceholderText(QStringLiteral("Board name"));
    m_nameField->setFrame(false);
    m_nameField->setTextMargins(8, 5, 8, 5);
    m_nameField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px; color: %3; }")
                                   .arg(Palette::windowBackground().name(), Palette::strongHairline().name(QColor::HexArgb),
                                        Palette::primaryText().name()));
    m_emoji->setTarget(m_nameField);
    m_save->setIcon(Icons::icon(QStringLiteral("check"), QColor(Qt::white)));
    m_cancel->setIcon(Icons::icon(QStringLiteral("close")));
    editor->contentLayout()->addWidget(m_emoji);
    editor->contentLayout()->addWidget(m_nameField, 1);
    editor->contentLayout()->addWidget(m_save);
    editor->contentLayout()->addWidget(m_cancel);
    m_nameCard->addWidget(editor);
    m_nameCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column->addWidget(m_nameCard);

    m_owner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(titledCard(QStringLiteral("Board Owner"), m_owner));
    column->addWidget(titledCard(QStringLiteral("Storage"), m_storage));
    column->addWidget(m_usage);

    auto* quick = new SettingsCard(Qt::Horizontal, 14, QMargins(16, 14, 16, 14), 0);
    auto* quickTexts = new QVBoxLayout;
    quickTexts->setSpacing(4);
    quickTexts->addWidget(
        new AccountLabel(QStringLiteral("Quick Capture Board"), AccountFonts::body(QFont::Medium), Palette::primaryText()));
    auto* quickNote = new AccountLabel(
        QStringLiteral("Use this board for Quick Capture from the menu bar. Only one board can be active."),
        AccountFonts::caption(), Palette::withAlpha(Palette::secondaryLabel(), 0.9));
    quickNote->setWordWrap(true);
    quickTexts->addWidget(quickNote);
    quick->contentLayout()->addLayout(quickTexts, 1);
    quick->contentLayout()->addSpacing(32);
    quick->contentLayout()->addWidget(m_quickCapture, 0, Qt::AlignVCenter);
    m_quickCapture->setAccessibleName(QStringLiteral("Quick Capture Board"));
    column->addWidget(quick);
    // Takes up the spare height, so the cards stay together at the top when the view is taller
    // than they are.
    column->addStretch(1);

    ScrollColumn::keepFocusInView(ScrollColumn::install(this, content));

    connect(m_rename, &QAbstractButton::clicked, this, [this] {
        m_model.beginRename();
        // The focus waits for the next turn of the event loop, because the field sits on the
        // hidden page until refresh() has switched to the editor. With the field as the context
        // object, the call is dropped if the field is gone by then.
        QTimer::singleShot(0, m_nameField, [field = m_nameField] { field->setFocus(Qt::OtherFocusReason); });
    });
    connect(m_emoji, &EmojiSelectionButton::tapped, this, [this] {
        m_model.handleEmojiButtonTap();
        m_nameField->setFocus(Qt::OtherFocusReason);
    });
    connect(m_emoji, &EmojiSelectionButton::cleared, this, [this] { m_model.setEditedEmoji(std::nullopt); });
    // textChanged is emitted for setText() as well as for typing, so nameEdited() has to tell the
    // two apart.
    connect(m_nameField, &QLineEdit::textChanged, this, &GeneralTabView::nameEdited);
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_model.saveName(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancelRename(); });
    connect(m_storage, &RemoteInfoView::openRequested, this, [this](bool open) { m_model.setShowRemoteInfo(open); });
    connect(m_quickCapture, &QAbstractButton::toggled, this, [this](bool on) {
        // A toggle that merely matches what the model already holds is not sent on as a new
        // choice.
        if (on != m_model.isQuickCaptureBoard())
            m_model.setQuickCaptureBoard(on);
    });
    connect(&m_model, &BoardSettingsModel::changed, this, &GeneralTabView::refresh);
    // The signal reports only later changes, so the first state is filled in by hand.
    refresh();
}

bool GeneralTabView::showsEditor() const
{
    return m_nameCard->currentIndex() == 1;
}

// The model gets the text before and after the edit and answers with the text the field should
// show. When that differs from what was typed, the field is rewritten.
void GeneralTabView::nameEdited(const QString& text)
{
    if (m_writingField)
        return;
    const QString shown = m_model.handleNameChange(m_fieldText, text);
    m_fieldText = shown;
    if (shown != text) {
        // setText() emits textChanged at once and would enter this method again; the flag makes
        // that inner call return, so the model sees each edit once.
        m_writingField = true;
        m_nameField->setText(shown);
        m_writingField = false;
    }
}

void GeneralTabView::refresh()
{
    const Board& board = m_model.board();
    const bool owner = m_model.currentUserIsOwner();
    static_cast<MiddleElidedLabel*>(m_nameLabel)->setFullText(board.name);
    // The two exclude each other: the owner sees the rename button on an active board and the
    // marker on an archived one, and other users see neither.
    m_rename->setVisible(owner && board.isActive);
    m_archived->setVisible(owner && !board.isActive);

    const bool editing = m_model.showsNameEditor();
    m_nameCard->setCurrentIndex(editing ? 1 : 0);
    // A stack asks for the height of its tallest page, so the height is pinned to the page in
    // view, after the switch above.
    m_nameCard->setFixedHeight(m_nameCard->currentWidget()->sizeHint().height());
    m_emoji->setEmoji(m_model.editedEmoji());
    // Written only when it differs: setText() moves the cursor to the end and drops the undo
    // history, which would disturb someone typing in the middle of the name.
    if (m_nameField->text() != m_model.editedName()) {
        m_writingField = true;
        m_nameField->setText(m_model.editedName());
        m_writingField = false;
    }
    // nameEdited() returned early during the write above, so the remembered text is brought up to
    // date here; the next edit is compared with it.
    m_fieldText = m_nameField->text();
    m_save->setEnabled(!m_model.isSaveDisabled());

    // Without an owner record the card falls back to the board's createdBy text.
    m_owner->setText(board.boardOwner ? board.boardOwner->email : board.createdBy);
    m_storage->setCloud(board.syncWithServer);
    m_storage->setOpen(m_model.showRemoteInfo());
    m_usage->setVisible(board.syncWithServer);
    m_usage->setState(m_model.boardEntitlementsStatus(), m_model.isLoadingEntitlements());
    // Setting the switch from the model must not emit toggled, or the model's own state would come
    // back as a user's choice. The block lasts to the end of the method.
    const QSignalBlocker blocker(m_quickCapture);
    m_quickCapture->setChecked(m_model.isQuickCaptureBoard());
    m_quickCapture->update();
}

} // namespace pellor
