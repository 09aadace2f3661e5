#pragma once

#include "model/Board.h"
#include "model/BoardEntitlement.h"
#include "model/BoardEntitlements.h"
#include "model/BoardUser.h"
#include "settings/BoardSettingsTab.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace pellor {

class BoardViewModel;
class ModelContext;

// Everything the board settings window shows and does, without a window: the
// board it follows (always the engine's selected board), the tab, the rename
// state, the members and usage figures fetched from the service, the
// invitation code, the member removal, and archiving and deleting. The three
// tabs read and change this one state; `changed` tells them to redraw.
//
// Service answers are applied only while the window still shows the board
// they were asked for. Switching boards resets the state and emits
// `boardSwitched`, which closes every open confirmation.
class BoardSettingsModel : public QObject {
    Q_OBJECT

public:
    using Scheduler = std::function<void(int milliseconds, std::function<void()> due)>;

    struct Dependencies {
        BoardViewModel* boards = nullptr;
        ModelContext* context = nullptr;
        // The signed-in user's id, none while nobody is signed in.
        std::function<std::optional<QUuid>()> currentUserId;
        // Runs `due` after the delay; the default uses a timer.
        Scheduler schedule;
    };

    BoardSettingsModel(Dependencies dependencies, BoardSettingsTab initialTab, QObject* parent = nullptr);

    static constexpr qsizetype boardNameCharacterLimit = 20;
    static constexpr int ownerNoticeMs = 2000;

    // ---- The board and the tabs -------------------------------------------------

    const Board& board() const { return m_board; }
    int boardCount() const;
    bool currentUserIsOwner() const;
    bool isCurrentUser(const BoardUser& user) const;

    BoardSettingsTab selectedTab() const { return m_selectedTab; }
    // What the content area shows: Advanced only to the owner, General instead.
    BoardSettingsTab shownTab() const;
    bool isTabLocked(BoardSettingsTab tab) const;
    // A locked tab shows the owner notice for a while instead.
    void selectTab(BoardSettingsTab tab);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next (or previous) tab that opens,
    // wrapping round; a locked tab is passed over rather than pressed.
    void selectAdjacentTab(bool forward);
    bool showsOwnerNotice() const { return m_attemptedOwnerAccess && !currentUserIsOwner(); }

    // The window came on screen: state from the board, then a details refresh.
    void appear();
    // The signed-in user changed: ownership may have too.
    void currentUserChanged();

    // ---- General tab -------------------------------------------------------------

    bool isEditingName() const { return m_isEditingName; }
    // A saved name is still on its way to the store or the service.
    bool isSavingName() const { return m_namesBeingSaved > 0; }
    // The editor shows only to the owner of an active board.
    bool showsNameEditor() const { return m_isEditingName && currentUserIsOwner() && m_board.isActive; }
    const QString& editedName() const { return m_editedName; }
    const std::optional<QString>& editedEmoji() const { return m_editedEmoji; }
    bool awaitingEmojiSelection() const { return m_awaitingEmojiSelection; }
    void beginRename();
    // The emoji button was pressed: the palette's next insertion is the emoji.
    void handleEmojiButtonTap();
    void setEditedEmoji(const std::optional<QString>& emoji);
    // One edit of the name field; answers the text the field must now hold.
    QString handleNameChange(const QString& oldText, const QString& newText);
    QString composedName() const;
    bool isSaveDisabled() const;
    void saveName();
    void cancelRename();

    bool showRemoteInfo() const { return m_showRemoteInfo; }
    void setShowRemoteInfo(bool shown);

    bool isQuickCaptureBoard() const;
    void setQuickCaptureBoard(bool on);

    const std::optional<BoardEntitlements>& boardEntitlementsStatus() const { return m_boardEntitlementsStatus; }
    bool isLoadingEntitlements() const { return m_isLoadingEntitlements; }

    // ---- Users tab -----------------------------------------------------------------

    const QList<BoardUser>& boardUsers() const { return m_boardUsers; }
    QList<BoardUser> sortedUsers() const;
    QString membersSubtitle() const;
    std::optional<QString> metadataDescription(const BoardUser& user) const;
    const std::optional<BoardEntitlement>& boardEntitlement() const { return m_boardEntitlement; }
    bool isLoadingUsers() const { return m_isLoadingUsers; }
    bool isRefreshingBoardDetails() const { return m_isRefreshingBoardDetails; }
    const std::optional<QString>& invitationCode() const { return m_invitationCode; }
    bool isGenerating() const { return m_isGenerating; }

    QCoro::Task<> refreshBoardDetails(bool includeUsers, bool includeEntitlements);
    QCoro::Task<> generateInvitationCode();

    // The removal confirmation: which member it names and whether it is open.
    const std::optional<BoardUser>& memberPendingRemoval() const { return m_memberPendingRemoval; }
    bool showRemoveMemberDialog() const { return m_showRemoveMemberDialog; }
    const std::optional<QUuid>& removalInProgressUserId() const { return m_removalInProgressUserId; }
    void presentMemberRemovalDialog(const BoardUser& user);
    void closeMemberRemovalDialog();
    QCoro::Task<> confirmMemberRemoval();
    QCoro::Task<> startMemberRemoval(BoardUser user);
    // `boardId` is the board the confirmation was opened on.
    QCoro::Task<> changeOwnership(BoardUser user, QUuid boardId);

    // ---- Advanced tab ----------------------------------------------------------------

    // Both act only on the board shown when the confirmation opened, and only
    // while it is still shown; the engine's task runs on after the window closes.
    void archiveBoard(const QUuid& confirmedBoardId);
    void unarchiveBoard(const QUuid& boardId);
    void deleteBoard(const QUuid& confirmedBoardId);

signals:
    void changed();
    // Another board is shown now: confirmations opened on the old one close.
    void boardSwitched();

private:
    void onSelectedBoardChanged();
    void followBoard(const Board& previous);
    void followOwnership();
    void resetStateFromBoard();
    void clearRemoteDetails();
    void enforceEditedNameLimit();
    // Stores the board's new name (and sends a cloud board's to the
    // service); a refusal is told, the board shows `previousName` again and
    // the editor opens with the name that was refused.
    QCoro::Task<> saveBoardName(Board board, QString previousName);
    void reopenRename(const QUuid& boardId, const QString& refusedName);
    // The rename editor, open on `name` split into its emoji and text.
    void openNameEditor(const QString& name);
    static void restoreBoardName(BoardViewModel& boards, const QUuid& boardId, const QString& refusedName,
                                 const QString& previousName);
    QCoro::Task<> runRefresh(quint64 token, QUuid boardId, bool includeUsers, bool includeEntitlements);
    void writeBoardName(const QString& name);

    Dependencies m_deps;
    Board m_board;
    bool m_wasOwner = false;

    BoardSettingsTab m_selectedTab;
    bool m_attemptedOwnerAccess = false;
    std::optional<QString> m_invitationCode;
    bool m_isGenerating = false;
    bool m_showRemoteInfo = false;
    bool m_isEditingName = false;
    int m_namesBeingSaved = 0;
    QString m_editedName;
    std::optional<QString> m_editedEmoji;
    bool m_awaitingEmojiSelection = false;
    QList<BoardUser> m_boardUsers;
    std::optional<BoardEntitlement> m_boardEntitlement;
    std::optional<BoardEntitlements> m_boardEntitlementsStatus;
    bool m_isLoadingUsers = false;
    bool m_isLoadingEntitlements = false;
    bool m_isRefreshingBoardDetails = false;
    // Each refresh, and each switch of board, takes a new token: a refresh
    // that ends after a newer one started leaves the newer one's flags alone.
    quint64 m_refreshToken = 0;

    std::optional<BoardUser> m_memberPendingRemoval;
    bool m_showRemoveMemberDialog = false;
    std::optional<QUuid> m_removalInProgressUserId;
};

} // namespace pellor
