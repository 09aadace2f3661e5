#pragma once

#include "model/Board.h"
#include "model/BoardTransfer.h"
#include "model/ItemTransfer.h"
#include "persistence/LocalStoreKey.h"
#include "sidebar/SidebarEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

namespace pellor {

class BoardViewModel;
class LocalStore;
class ModelContext;
class ToastManager;

// The state of the sidebar's board list: the arranged entries of the local
// and the cloud group (active boards with their dividers), the archived
// boards of each group, and the drag hover state. It loads each group's
// saved layout (migrating the older saved order), writes it only when the
// user changed the arrangement or boards were missing from it, and carries
// out board drops, divider edits and item drops.
class SidebarBoardsViewModel : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        BoardViewModel* boards = nullptr;
        LocalStore* localStore = nullptr;
        ModelContext* context = nullptr;
        ToastManager* toasts = nullptr;
    };

    explicit SidebarBoardsViewModel(Dependencies dependencies, QObject* parent = nullptr);

    const QList<SidebarEntry>& entries(SidebarSection section) const;
    const QList<Board>& archivedBoards(SidebarSection section) const;
    std::optional<int> pendingIndex(SidebarSection section) const;
    const std::optional<QUuid>& dropHover() const { return m_dropHover; }

    // Rebuilds every list from the engine's boards and clears the pending
    // indices. Runs on every change of the engine's board list.
    void refreshEntries();
    // One group's arrangement for its active boards, saved when needed.
    QList<SidebarEntry> loadEntries(const QList<Board>& boards, SidebarSection section);
    // Repairs, saves and answers the list.
    QList<SidebarEntry> commitEntries(const QList<SidebarEntry>& entries, SidebarSection section);

    // Divider edits from the rows' menus; each saves the group's layout.
    void insertDivider(SidebarSection section, int position, bool below);
    void setDividerColor(SidebarSection section, SidebarDividerColor color, int position);
    // Only when the entry at `position` still has `expectedId`.
    void removeEntry(SidebarSection section, int position, const QUuid& expectedId);

    // A dragged board hovering (or leaving) the gap above board index `index`.
    void updatePendingIndex(SidebarSection section, int index, bool hovering);
    // A dragged item hovering (or leaving) a board row.
    void updateDropHover(const QUuid& boardId, bool hovering);
    // Ends every hover: the platform sends no leave after a drop or a cancelled drag.
    void clearDragHover();

    // The first board placed before board index `index` of its group and the
    // layout saved. False, with nothing changed, when the board is not one
    // of the group's active boards or the index is past its last board.
    bool handleBoardDrop(SidebarSection section, int index, const QList<BoardTransfer>& transfers);
    // Moves the first item to the board of the row and shows the outcome as
    // a toast. Taken (true) when the payload names an item of a known board
    // and the row's board is known; the move itself runs afterwards.
    bool handleItemDrop(const QUuid& targetBoardId, const QList<ItemTransfer>& transfers);
    // The move of one dropped item, awaited; exposed for tests.
    QCoro::Task<> moveDroppedItem(ItemTransfer transfer, QUuid targetBoardId);

    static constexpr double dropToastSeconds = 2.5;

signals:
    void entriesChanged();
    void dragHoverChanged();

private:
    // Saves the user's arrangement at once; one the settings file refused
    // is told, and the group shows the arrangement it had.
    void setEntries(SidebarSection section, QList<SidebarEntry> entries);
    std::optional<int>& pendingIndexRef(SidebarSection section);

    Dependencies m_deps;
    QList<SidebarEntry> m_localEntries;
    QList<SidebarEntry> m_remoteEntries;
    QList<Board> m_archivedLocalBoards;
    QList<Board> m_archivedRemoteBoards;
    std::optional<int> m_pendingIndexLocal;
    std::optional<int> m_pendingIndexRemote;
    std::optional<QUuid> m_dropHover;
};

} // namespace pellor
