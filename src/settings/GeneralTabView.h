#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace pellor {

class ActionButton;
class BoardSettingsModel;
class EmojiSelectionButton;
class EntitlementsCard;
class IconButton;
class RemoteInfoView;
class ToggleSwitch;

// The General tab: the board's name (renamed by its owner, with the emoji
// kept apart while editing), owner, storage, usage (cloud boards) and the
// quick-capture choice, as a scrolling column of cards.
class GeneralTabView : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTabView(BoardSettingsModel& model, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_nameField; }
    EmojiSelectionButton* emojiButton() const { return m_emoji; }
    ActionButton* saveButton() const { return m_save; }
    ActionButton* cancelButton() const { return m_cancel; }
    IconButton* renameButton() const { return m_rename; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* archivedMarker() const { return m_archived; }
    QLabel* ownerLabel() const { return m_owner; }
    bool showsEditor() const;
    EntitlementsCard* usageCard() const { return m_usage; }
    RemoteInfoView* storageBadge() const { return m_storage; }
    ToggleSwitch* quickCaptureSwitch() const { return m_quickCapture; }

private:
    void refresh();
    void nameEdited(const QString& text);

    BoardSettingsModel& m_model;
    QStackedWidget* m_nameCard;
    QLabel* m_nameLabel;
    IconButton* m_rename;
    QLabel* m_archived;
    EmojiSelectionButton* m_emoji;
    QLineEdit* m_nameField;
    ActionButton* m_save;
    ActionButton* m_cancel;
    QLabel* m_owner;
    RemoteInfoView* m_storage;
    EntitlementsCard* m_usage;
    ToggleSwitch* m_quickCapture;
    QString m_fieldText;
    bool m_writingField = false;
};

} // namespace pellor
