/*
 * Builds the sheet for a new board and keeps its widgets in step with a NewBoardForm, which holds
 * the name, the emoji and the storage choice. Input from the field, the cards and the emoji button
 * changes the form first, and refresh() then copies the form's state back to the widgets. Saving
 * runs as a coroutine that may outlast the sheet, with m_saving set until `onSave` has answered.
 * Text the code itself writes to the field is marked by m_writingField, so it is not taken for
 * typing.
 */
#include "settings/NewBoardDialog.h"

#include "account/AccountFonts.h"
#include "account/AccountLabel.h"
#include "settings/EmojiSelectionButton.h"
#include "settings/SheetStyle.h"
#include "settings/StorageOptionCard.h"
#include "ui/ActionButton.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace pellor {

NewBoardDialog::NewBoardDialog(std::function<bool()> isLoggedIn, OnSave onSave, QWidget* parent)
    : QDialog(parent)
    , m_isLoggedIn(std::move(isLoggedIn))
    , m_onSave(std::move(onSave))
    , m_emoji(new EmojiSelectionButton(32))
    , m_nameField(new QLineEdit)
    , m_counter(new AccountLabel(QString(), AccountFonts::sized(7.5), Palette::secondaryLabel()))
    , m_failure(new AccountLabel(QString(), AccountFonts::caption(), Palette::systemRed()))
    , m_cancel(new ActionButton(tr("Cancel"), ActionButtonStyle::Variant::Secondary))
    , m_save(new ActionButton(tr("Save"), ActionButtonStyle::Variant::Primary))
{
    setWindowTitle(tr("New Board"));
    SheetStyle::prepareSheet(this, SheetStyle::sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    auto* nameSection = new QVBoxLayout;
    nameSection->setSpacing(8);
    nameSection->addWidget(new AccountLabel(tr("Board name"), AccountFonts::body(QFont::Medium), Palette::primaryText()));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    nameRow->addWidget(m_emoji);
    SheetStyle::styleField(m_nameField);
    m_nameField->setAccessibleName(tr("Board name"));
    nameRow->addWidget(m_nameField, 1);
    nameSection->addLayout(nameRow);
    auto* hint = new QHBoxLayout;
    hint->addWidget(new AccountLabel(tr("Name can be max ") + QString::number(NewBoardForm::characterLimit)
                                         + tr(" characters"),
                                     AccountFonts::caption(), Palette::secondaryLabel()));
    hint->addStretch(1);
    hint->addWidget(m_counter);
    nameSection->addLayout(hint);
    m_failure->setWordWrap(true);
    m_failure->setAccessibleName(tr("Board not created"));
    m_failure->hide();
    nameSection->addWidget(m_failure);
    column->addLayout(nameSection);

    auto* storage = new QVBoxLayout;
    storage->setSpacing(12);
    storage->addWidget(
        new AccountLabel(tr("Storage Preference"), AccountFonts::body(QFont::Medium), Palette::primaryText()));
    for (StorageOption option : {StorageOption::local, StorageOption::cloud}) {
        auto* card = new StorageOptionCard(option);
        m_cards.insert(option, card);
        storage->addWidget(card);
        // The option is captured by value because the loop variable is gone when a tap comes.
        // select() leaves the old choice in place if the option is not allowed, and refresh() then
        // shows that unchanged state.
        connect(card, &StorageOptionCard::tapped, this, [this, option] {
            m_form.select(option, m_isLoggedIn());
            refresh();
        });
    }
    storage->addWidget(new AccountLabel(tr("You cannot change this selection afterwards."), AccountFonts::caption(),
                                        Palette::secondaryLabel()));
    column->addLayout(storage);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel->setToolTip(tr("Cancel (Esc)"));
    m_save->setToolTip(tr("Save board (Return)"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addSpacing(6);
    column->addLayout(buttons);

    m_emoji->setTarget(m_nameField);
    // Pressing the button only raises a flag and moves the focus. The palette's emoji then arrives
    // as an edit of the name field, and nameEdited() passes it to the form, which sees the flag.
    connect(m_emoji, &EmojiSelectionButton::tapped, this, [this] {
        m_form.awaitEmoji();
        m_nameField->setFocus(Qt::OtherFocusReason);
    });
    connect(m_emoji, &EmojiSelectionButton::cleared, this, [this] {
        m_form.setEmoji(std::nullopt);
        refresh();
    });
    connect(m_nameField, &QLineEdit::textChanged, this, &NewBoardDialog::nameEdited);
    connect(m_cancel, &QAbstractButton::clicked, this, &NewBoardDialog::cancel);
    connect(m_save, &QAbstractButton::clicked, this, &NewBoardDialog::save);
    // Needed before refresh(), since the form starts out with cloud selected, which a signed-out
    // user may not choose.
    m_form.prepare(m_isLoggedIn());
    refresh();
}

void NewBoardDialog::showEvent(QShowEvent* event)
{
    // The choice follows the sign-in state each time the sheet is shown.
    m_form.prepare(m_isLoggedIn());
    refresh();
    m_nameField->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void NewBoardDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    // Handled here because QDialog's own Escape calls reject() directly, which would leave the
    // typed name and emoji in the form for the next time.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lets the form judge an edit from the text before and after it, then writes back the form's
// version if that differs from what was typed.
void NewBoardDialog::nameEdited(const QString& text)
{
    if (m_writingField)
        return;
    const QString shown = m_form.handleNameChange(m_fieldText, text);
    // Stored before the write below: setText() raises textChanged at once, and that nested call
    // returns early without updating m_fieldText.
    m_fieldText = shown;
    if (shown != text) {
        m_writingField = true;
        m_nameField->setText(shown);
        m_writingField = false;
    }
    refresh();
}

// Safe to call after any change, as it only shows what the form holds. The sign-in state is asked
// for again each time, so m_isLoggedIn must hold a function.
void NewBoardDialog::refresh()
{
    const bool loggedIn = m_isLoggedIn();
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setState(m_form.selection() == it.key(), NewBoardForm::isOptionEnabled(it.key(), loggedIn));
    m_emoji->setEmoji(m_form.emoji());
    // The form can change the name by itself, as reset() does. The comparison matters because
    // setText() moves the cursor to the end and drops the undo history even when the text is the
    // same.
    if (m_nameField->text() != m_form.name()) {
        m_writingField = true;
        m_nameField->setText(m_form.name());
        m_writingField = false;
        m_fieldText = m_form.name();
    }
    m_counter->setText(m_form.counterText());
    m_save->setEnabled(m_form.canSave() && !m_saving);
    // The failure line and the wrapped texts come and go, so the needed height changes while the
    // width stays fixed.
    adjustSize();
}

// Also reached from the Return key, which goes past the disabled Save button, so the checks are
// made again here.
void NewBoardDialog::save()
{
    const std::optional<NewBoardForm::Result> result = m_form.result();
    if (!result || m_saving)
        return; // blank, or a save already on its way
    m_saving = true;
    m_failure->hide();
    refresh();
    // The lambda captures nothing: it is a temporary that is gone once the call returns, while its
    // parameters live on in the coroutine until it ends.
    [](QPointer<NewBoardDialog> sheet, OnSave onSave, NewBoardForm::Result result) -> QCoro::Task<> {
        std::optional<QString> refusal;
        // An empty onSave leaves `refusal` without a value, which counts as success and closes the
        // sheet.
        if (onSave)
            refusal = co_await onSave(result.name, result.cloud);
        // The sheet may have been destroyed during the wait; the QPointer is then null and no
        // member may be touched.
        if (!sheet)
            co_return;
        sheet->m_saving = false;
        if (refusal) {
            // Nothing was made: the name stays for another try.
            sheet->m_failure->setText(NewBoardDialog::tr("Couldn't create the board: %1").arg(*refusal));
            sheet->m_failure->show();
            // Comes after m_saving is cleared and the message is shown, so that Save is enabled
            // again and the new height includes the message.
            sheet->refresh();
            sheet->m_nameField->setFocus(Qt::OtherFocusReason);
            co_return;
        }
        // Emptied before closing, so the same dialog opens blank if it is shown again.
        sheet->m_form.reset();
        sheet->refresh();
        sheet->accept();
    }(this, m_onSave, *result);
}

void NewBoardDialog::cancel()
{
    m_failure->hide();
    m_form.reset();
    refresh();
    reject();
}

} // namespace pellor
