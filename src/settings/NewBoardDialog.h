#pragma once

#include "settings/NewBoardForm.h"

#include <QDialog>
#include <QMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace pellor {

class ActionButton;
class EmojiSelectionButton;
class StorageOptionCard;

// The sheet that names a new board (with an optional emoji) and chooses for
// good where it lives. Save hands the name and the choice to `onSave`, waits
// for it, and closes; a second Save meanwhile is ignored. Escape cancels.
// When `onSave` says the board could not be made, the sheet stays open with
// the name as typed and says why, so the user can try again.
class NewBoardDialog : public QDialog {
    Q_OBJECT

public:
    // Gives why the board was not made, or none once it was (or is on its way).
    using OnSave = std::function<QCoro::Task<std::optional<QString>>(QString name, bool cloud)>;

    NewBoardDialog(std::function<bool()> isLoggedIn, OnSave onSave, QWidget* parent = nullptr);

    const NewBoardForm& form() const { return m_form; }
    QLineEdit* nameField() const { return m_nameField; }
    EmojiSelectionButton* emojiButton() const { return m_emoji; }
    QLabel* counter() const { return m_counter; }
    // Why the last Save made no board; hidden when there is nothing to say.
    QLabel* failureLabel() const { return m_failure; }
    StorageOptionCard* card(StorageOption option) const { return m_cards.value(option); }
    ActionButton* saveButton() const { return m_save; }
    ActionButton* cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    void save();
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void nameEdited(const QString& text);

    std::function<bool()> m_isLoggedIn;
    OnSave m_onSave;
    NewBoardForm m_form;
    EmojiSelectionButton* m_emoji;
    QLineEdit* m_nameField;
    QLabel* m_counter;
    QLabel* m_failure;
    QMap<StorageOption, StorageOptionCard*> m_cards;
    ActionButton* m_cancel;
    ActionButton* m_save;
    QString m_fieldText;
    bool m_writingField = false;
    bool m_saving = false;
};

} // namespace pellor
