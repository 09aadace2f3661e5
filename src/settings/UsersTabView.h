#pragma once

#include "model/BoardUser.h"

#include "settings/DangerConfirmationDialog.h"
#include "settings/MemberList.h"
#include "settings/RefreshMembersButton.h"
#include "ui/ActionButton.h"
#include "ui/IconButton.h"
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pellor {

class BoardSettingsModel;
class MemberRow;

// The Users tab: for a cloud board, the invitation card (owner only; a
// notice instead on an archived board) and the members card; for a local
// board a one-line notice. Removing a member and handing the board over go
// through a confirmation each.
class UsersTabView : public QWidget {
    Q_OBJECT

public:
    explicit UsersTabView(BoardSettingsModel& model, QWidget* parent = nullptr);

    // What the tab shows now, for tests: the texts of its labels, top to bottom.
    QStringList shownTexts() const;
    // The member rows, top to bottom.
    QList<MemberRow*> rows() const;
    ActionButton* generateButton() const { return m_generate; }
    IconButton* copyButton() const { return m_copy; }
    IconButton* regenerateButton() const { return m_regenerate; }
    RefreshMembersButton* refreshButton() const { return m_refresh; }
    DangerConfirmationDialog* removalDialog() const { return m_removalDialog; }
    DangerConfirmationDialog* transferDialog() const { return m_transferDialog; }

    void copyInvitationCode(const QString& code);
    void presentTransferDialog(const BoardUser& user);

private:
    // The control that had the window's focus when the tab was made anew,
    // remembered so its successor takes the focus.
    struct FocusPlace {
        enum class Control { none, other, generate, copy, regenerate, refresh, member };
        Control control = Control::none;
        std::optional<QUuid> member = std::nullopt;
        qsizetype memberAt = -1;
    };

    void refresh();
    void rebuild();
    FocusPlace focusPlace() const;
    void restoreFocus(const FocusPlace& place);
    void syncRemovalDialog();
    QWidget* invitationCard();
    QWidget* archivedCard();
    QWidget* membersCard();

    BoardSettingsModel& m_model;
    QVBoxLayout* m_column;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QString m_shownKey;
    QPointer<ActionButton> m_generate;
    QPointer<IconButton> m_copy;
    QPointer<IconButton> m_regenerate;
    QPointer<RefreshMembersButton> m_refresh;
    QPointer<MemberList> m_members;
    QPointer<DangerConfirmationDialog> m_removalDialog;
    QPointer<DangerConfirmationDialog> m_transferDialog;
};

} // namespace pellor
