/*
 * Turns the board list's entries into one flat run of rows and keeps that run current with small
 * row signals. A change of entries or of mode goes through rebuild, which computes the wanted rows
 * with rowsFor and lets apply edit the stored ones towards them. Changes of selection, highlight,
 * sync state or drag hover leave the rows alone and only announce new data, since data reads those
 * from the engine and the list on each call.
 */
#include "sidebar/SidebarModel.h"

#include "boards/BoardViewModel.h"
#include "sidebar/SidebarBoardsViewModel.h"

namespace pellor {

// Both view models are held by reference and must outlive this object.
SidebarModel::SidebarModel(BoardViewModel& boards, SidebarBoardsViewModel& list, QObject* parent)
    : QAbstractListModel(parent)
    , m_boards(boards)
    , m_list(list)
{
    connect(&m_list, &SidebarBoardsViewModel::entriesChanged, this, &SidebarModel::rebuild);
    connect(&m_list, &SidebarBoardsViewModel::dragHoverChanged, this, &SidebarModel::refreshLooks);
    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, &SidebarModel::refreshLooks);
    connect(&m_boards, &BoardViewModel::highlightedBoardsChanged, this, &SidebarModel::refreshLooks);
    connect(&m_boards, &BoardViewModel::boardRefreshStatesChanged, this, &SidebarModel::refreshLooks);
    rebuild();
}

void SidebarModel::setMode(SidebarMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    rebuild();
}

QList<SidebarRow> SidebarModel::rowsFor(const SidebarBoardsViewModel& list, SidebarMode mode)
{
    QList<SidebarRow> rows;
    auto addGroup = [&](SidebarSection section) {
        // Archived rows keep position 0 and get no boardIndex, which leaves them out of the
        // insertion gap logic.
        if (mode == SidebarMode::archived) {
            for (const Board& board : list.archivedBoards(section)) {
                SidebarRow row;
                row.section = section;
                row.board = board;
                row.isArchived = true;
                rows.append(row);
            }
            return;
        }
        const QList<SidebarEntry>& entries = list.entries(section);
        int boardCount = 0;
        for (int position = 0; position < entries.size(); ++position) {
            const SidebarEntry& entry = entries.at(position);
            SidebarRow row;
            row.section = section;
            row.position = position;
            if (entry.isBoard()) {
                row.board = entry.boardValue();
                // Only boards advance this count, so in a group of board, divider, board the last
                // row gets position 2 but boardIndex 1.
                row.boardIndex = boardCount++;
            } else {
                row.kind = SidebarRow::Kind::divider;
                row.divider = entry.dividerValue();
            }
            rows.append(row);
        }
    };
    addGroup(SidebarSection::local);
    const qsizetype localRows = rows.size();
    addGroup(SidebarSection::remote);
    // This can be decided only once both groups are in: 3 local and 2 remote rows put the
    // separator at index 3, while an empty group on either side means none.
    if (localRows > 0 && rows.size() > localRows) {
        SidebarRow separator;
        separator.kind = SidebarRow::Kind::groupSeparator;
        rows.insert(localRows, separator);
    }
    return rows;
}

void SidebarModel::rebuild()
{
    apply(rowsFor(m_list, m_mode));
}

int SidebarModel::indexOfKey(const QUuid& key, SidebarRow::Kind kind, int from) const
{
    for (int i = from; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == kind && m_rows.at(i).key() == key)
            return i;
    }
    return -1;
}

// Removes first, then walks the target from the top; once step i is done, rows 0 to i match it.
// Rows are matched by kind and key, so a pair of these must occur only once per list.
void SidebarModel::apply(const QList<SidebarRow>& rows)
{
    QSet<QPair<int, QUuid>> wanted;
    wanted.reserve(rows.size());
    for (const SidebarRow& row : rows)
        wanted.insert({int(row.kind), row.key()});
    // Runs from the end so that a removal never shifts an index still to be visited.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains({int(m_rows.at(i).kind), m_rows.at(i).key()}))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (int i = 0; i < rows.size(); ++i) {
        const SidebarRow& row = rows.at(i);
        const int at = indexOfKey(row.key(), row.kind, i);
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, row);
            endInsertRows();
            continue;
        }
        // The search began at i, so a row found elsewhere can only move up: turning A, B, C into
        // C, A, B takes one move, from 2 to 0.
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        if (!m_rows.at(i).looksTheSame(row)) {
            m_rows[i] = row;
            emit dataChanged(index(i), index(i));
        } else {
            // Nothing visible differs, but other fields of the board may, so the stored copy is
            // renewed without a signal.
            m_rows[i].board = row.board;
        }
    }
}

void SidebarModel::refreshLooks()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// The pointer goes into the stored rows, so it must be used before the next change to them.
const SidebarRow* SidebarModel::row(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return &m_rows.at(index);
}

bool SidebarModel::hasRefreshingBoard() const
{
    for (const SidebarRow& row : m_rows) {
        if (row.kind == SidebarRow::Kind::board
            && m_boards.refreshState(row.board.id) == BoardViewModel::BoardRefreshState::refreshing)
            return true;
    }
    return false;
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    const SidebarRow* shown = row(index.row());
    if (!shown)
        return Qt::NoItemFlags;
    if (shown->kind != SidebarRow::Kind::board)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!shown->isArchived)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so it is answered like a row out of range.
    const SidebarRow* shown = row(index.row());
    if (!shown)
        return {};
    const bool isBoard = shown->kind == SidebarRow::Kind::board;
    switch (role) {
    case KindRole:
        return int(shown->kind);
    case RowRole:
        return QVariant::fromValue(*shown);
    case Qt::DisplayRole:
    case NameRole: {
        if (!isBoard)
            return {};
        // The engine's copy wins, so a rename shows at once.
        const std::optional<Board> current = m_boards.board(shown->board.id);
        return current ? current->name : shown->board.name;
    }
    case Qt::AccessibleTextRole:
        return isBoard ? data(index, NameRole) : QVariant();
    case SelectedRole:
        return isBoard && m_boards.selectedBoard().id == shown->board.id;
    case HighlightedRole:
        return isBoard && m_boards.highlightedBoards().contains(shown->board.id);
    case RefreshStateRole: {
        const auto state = isBoard ? m_boards.refreshState(shown->board.id) : std::nullopt;
        return state ? int(*state) : -1;
    }
    case ShowDropHoverRole: {
        if (!isBoard)
            return false;
        if (m_list.dropHover() == shown->board.id)
            return true;
        // A pending index of 1 lights the group's second board; boardIndex is tested first so that
        // a row without one can't match.
        return !shown->isArchived && shown->boardIndex && m_list.pendingIndex(shown->section) == shown->boardIndex;
    }
    case GapExpandedRole:
        return isBoard && !shown->isArchived && shown->boardIndex
               && m_list.pendingIndex(shown->section) == shown->boardIndex;
    default:
        return {};
    }
}

} // namespace pellor
