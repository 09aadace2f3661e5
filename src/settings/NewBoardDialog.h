#pragma once

#include "settings/NewBoardForm.h"

#include <QDialog>
#include <QMap>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;

namespace pellor {

class ActionButton;
class EmojiSelectionButton;
class StorageOptionCard;

// The sheet that names a new board (with an optional emoji) and chooses for
// good where it lives. Save hands the name and the choice to `onSave`, waits
// for it, and closes; a second Save meanwhile is ignored. Escape cancels.
class NewBoardDialog : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<QCoro::Task<>(QString name, bool cloud)>;

    NewBoardDialog(std::function<bool()> isLoggedIn, OnSave onSave, QWidget* parent = nullptr);

    const NewBoardForm& form() const { return m_form; }
    QLineEdit* nameField() const { return m_nameField; }
    EmojiSelectionButton* emojiButton() const { return m_emoji; }
    QLabel* counter() const { return m_counter; }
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
    QMap<StorageOption, StorageOptionCard*> m_cards;
    ActionButton* m_cancel;
    ActionButton* m_save;
    QString m_fieldText;
    bool m_writingField = false;
    bool m_saving = false;
};

} // namespace pellor
