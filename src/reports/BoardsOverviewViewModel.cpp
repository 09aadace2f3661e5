/*
 * Decides which boards the overview shows, in what order and with what totals, and loads member
 * lists that are still empty. The engine's list loses its archived boards and is split into local
 * and cloud; each part then runs through placeInOrder with the ids of its saved layout or legacy
 * order. A change in the engine is only passed on as a signal, so listeners have to ask again. The
 * member fetch is a coroutine that can outlive this object, which limits when it may touch
 * members.
 */
#include "reports/BoardsOverviewViewModel.h"

#include "api/ApiError.h"
#include "boards/BoardViewModel.h"
#include "persistence/LocalStore.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace pellor {

namespace {

// Places the section's boards in the order the ids name them, each once, then the rest in list order.
QList<Board> placeInOrder(const QList<QUuid>& ids, const QList<Board>& section)
{
    QHash<QUuid, qsizetype> indexOf;
    for (qsizetype index = 0; index < section.size(); ++index)
        indexOf.insert(section.at(index).id, index); // a repeated id keeps its last board; placed once below
    QList<Board> ordered;
    ordered.reserve(section.size());
    QSet<QUuid> placed;
    // With ids [c, x, a, c] and section [a, b, c], this loop appends c, skips the unknown x,
    // appends a and skips the second c. The loop after it then adds b.
    for (const QUuid& id : ids) {
        const auto found = indexOf.constFind(id);
        if (found == indexOf.cend() || placed.contains(id))
            continue;
        placed.insert(id);
        ordered.append(section.at(*found));
    }
    for (const Board& board : section) {
        if (placed.contains(board.id))
            continue;
        placed.insert(board.id);
        ordered.append(board);
    }
    return ordered;
}

} // namespace

BoardsOverviewViewModel::BoardsOverviewViewModel(BoardViewModel& boards, LocalStore& localStore, ModelContext& context,
                                                 QObject* parent)
    : QObject(parent)
    , m_boards(boards)
    , m_localStore(localStore)
    , m_context(context)
{
    connect(&m_boards, &BoardViewModel::boardsChanged, this, &BoardsOverviewViewModel::changed);
}

QList<Board> BoardsOverviewViewModel::activeBoards() const
{
    QList<Board> active;
    for (const Board& board : m_boards.boards()) {
        if (board.isActive)
            active.append(board);
    }
    return active;
}

QList<Board> BoardsOverviewViewModel::orderedBoards() const
{
    QList<Board> local, cloud;
    for (const Board& board : activeBoards())
        (board.syncWithServer ? cloud : local).append(board);
    return applySavedOrder(local, SidebarSection::local) + applySavedOrder(cloud, SidebarSection::remote);
}

OverallBoardProgress BoardsOverviewViewModel::overallSummary() const
{
    OverallBoardProgress sum;
    for (const Board& board : orderedBoards())
        sum += board.progress();
    return sum;
}

QList<Board> BoardsOverviewViewModel::applySavedOrder(const QList<Board>& section, SidebarSection which) const
{
    if (section.isEmpty())
        return section;
    // The legacy order is read only when no layout is saved; the two are not merged.
    const QList<SidebarEntryStorage> layout = m_localStore.value(LocalStoreKeys::sidebarLayout(which));
    if (!layout.isEmpty())
        return applySavedOrder(section, layout, {});
    return applySavedOrder(section, {}, m_localStore.value(LocalStoreKeys::legacyBoardOrder(which)));
}

QList<Board> BoardsOverviewViewModel::applySavedOrder(const QList<Board>& section,
                                                      const QList<SidebarEntryStorage>& layout,
                                                      const QList<QUuid>& legacyOrder)
{
    if (section.isEmpty())
        return section;
    // A layout of dividers alone still wins over the legacy order.
    if (!layout.isEmpty()) {
        // Dividers carry no board, so only the board entries, in their saved sequence, become the
        // order.
        QList<QUuid> ids;
        for (const SidebarEntryStorage& entry : layout) {
            if (entry.type() == SidebarEntryStorage::EntryType::board)
                ids.append(entry.boardId());
        }
        return placeInOrder(ids, section);
    }
    if (!legacyOrder.isEmpty())
        return applyLegacyOrder(legacyOrder, section);
    // With no saved order the list still goes through placeInOrder, which keeps list order but
    // drops a repeated id, as the other branches do.
    return placeInOrder({}, section);
}

QList<Board> BoardsOverviewViewModel::applyLegacyOrder(const QList<QUuid>& order, const QList<Board>& section)
{
    return placeInOrder(order, section);
}

QCoro::Task<> BoardsOverviewViewModel::fetchMissingMembers()
{
    if (m_isFetchingUsers)
        co_return;
    // Set before the first co_await, so a call made while this one is suspended returns at the
    // check above.
    m_isFetchingUsers = true;
    // The engine and the context outlive the overview; this model may not.
    QPointer<BoardsOverviewViewModel> self(this);
    // These references live in the coroutine's own frame, so they can be used after a suspension
    // without going through a this that may be gone.
    BoardViewModel& boards = m_boards;
    ModelContext& context = m_context;

    // A list of its own, because the engine's boards can change while the loop is suspended.
    const QList<Board> candidates = activeBoards();
    for (const Board& board : candidates) {
        if (!board.syncWithServer || !board.users.isEmpty())
            continue;
        // Carries the result out of the handler, since co_await is not allowed inside a catch
        // block.
        bool revoked = false;
        try {
            co_await boards.loadBoardDetails(board.id);
        } catch (const ApiError& error) {
            revoked = error.code == QLatin1String(accessDeniedCode);
        } catch (...) {
            // Offline, signed out or refused: the next showing tries again.
        }
        if (revoked)
            co_await boards.handleRevokedBoard(board.id, context);
        // Comes after the last co_await of the round and before any member is touched. The flag
        // stays set on this path because the object that held it no longer exists.
        if (!self)
            co_return;
    }
    m_isFetchingUsers = false;
}

} // namespace pellor
