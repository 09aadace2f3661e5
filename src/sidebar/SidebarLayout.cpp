#include "sidebar/SidebarLayout.h"

#include <QHash>
#include <QSet>

namespace pellor {

SidebarLayout::Loaded SidebarLayout::resolve(const QList<SidebarEntryStorage>& layout, const QList<Board>& boards)
{
    QHash<QUuid, qsizetype> boardById;
    boardById.reserve(boards.size());
    for (qsizetype i = 0; i < boards.size(); ++i)
        boardById.insert(boards.at(i).id, i);

    Loaded loaded;
    loaded.entries.reserve(layout.size() + boards.size());
    QSet<QUuid> placed;
    placed.reserve(boards.size());
    for (const SidebarEntryStorage& saved : layout) {
        if (saved.type() == SidebarEntryStorage::EntryType::divider) {
            loaded.entries.append(SidebarEntry::divider(saved.dividerValue()));
            continue;
        }
        const auto found = boardById.constFind(saved.boardId());
        if (found == boardById.cend() || placed.contains(saved.boardId()))
            continue;
        placed.insert(saved.boardId());
        loaded.entries.append(SidebarEntry::board(boards.at(*found)));
    }
    for (const Board& board : boards) {
        if (placed.contains(board.id))
            continue;
        loaded.entries.append(SidebarEntry::board(board));
        loaded.appendedBoards = true;
    }
    return loaded;
}

QList<SidebarEntry> SidebarLayout::fromLegacyOrder(const QList<QUuid>& order, const QList<Board>& boards)
{
    QHash<QUuid, qsizetype> boardById;
    for (qsizetype i = 0; i < boards.size(); ++i)
        boardById.insert(boards.at(i).id, i);
    QList<SidebarEntry> entries;
    QSet<QUuid> placed;
    for (const QUuid& id : order) {
        const auto found = boardById.constFind(id);
        if (found == boardById.cend() || placed.contains(id))
            continue;
        placed.insert(id);
        entries.append(SidebarEntry::board(boards.at(*found)));
    }
    for (const Board& board : boards) {
        if (!placed.contains(board.id))
            entries.append(SidebarEntry::board(board));
    }
    return entries;
}

QList<SidebarEntry> SidebarLayout::boardEntries(const QList<Board>& boards)
{
    QList<SidebarEntry> entries;
    entries.reserve(boards.size());
    for (const Board& board : boards)
        entries.append(SidebarEntry::board(board));
    return entries;
}

QList<SidebarEntry> SidebarLayout::normalizedEntries(QList<SidebarEntry> entries)
{
    qsizetype first = 0;
    while (first < entries.size() && entries.at(first).isDivider())
        ++first;
    qsizetype end = entries.size();
    while (end > first && entries.at(end - 1).isDivider())
        --end;
    QList<SidebarEntry> repaired;
    repaired.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        const SidebarEntry& entry = entries.at(i);
        if (entry.isDivider() && !repaired.isEmpty() && repaired.constLast().isDivider())
            continue;
        repaired.append(entry);
    }
    return repaired;
}

QList<SidebarEntryStorage> SidebarLayout::toStorage(const QList<SidebarEntry>& entries)
{
    QList<SidebarEntryStorage> saved;
    saved.reserve(entries.size());
    for (const SidebarEntry& entry : entries)
        saved.append(entry.toStorage());
    return saved;
}

std::optional<int> SidebarLayout::boardIndex(int position, const QList<SidebarEntry>& entries)
{
    if (position < 0 || position >= entries.size() || !entries.at(position).isBoard())
        return std::nullopt;
    int count = 0;
    for (int i = 0; i < position; ++i) {
        if (entries.at(i).isBoard())
            ++count;
    }
    return count;
}

QList<int> SidebarLayout::boardEntryPositions(const QList<SidebarEntry>& entries)
{
    QList<int> positions;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).isBoard())
            positions.append(i);
    }
    return positions;
}

std::optional<int> SidebarLayout::positionOfBoard(const QUuid& boardId, const QList<SidebarEntry>& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).isBoard() && entries.at(i).id() == boardId)
            return i;
    }
    return std::nullopt;
}

std::optional<QList<SidebarEntry>> SidebarLayout::movingBoard(const QList<SidebarEntry>& entries, const QUuid& boardId,
                                                              int targetBoardIndex)
{
    const std::optional<int> source = positionOfBoard(boardId, entries);
    if (!source)
        return std::nullopt;
    const QList<int> positions = boardEntryPositions(entries);
    if (targetBoardIndex < 0 || targetBoardIndex >= positions.size())
        return std::nullopt;
    const int target = positions.at(targetBoardIndex);
    QList<SidebarEntry> moved = entries;
    const SidebarEntry dragged = moved.takeAt(*source);
    // Removing the dragged board shifts everything after it up by one.
    const int insertAt = std::clamp(*source < target ? target - 1 : target, 0, int(moved.size()));
    moved.insert(insertAt, dragged);
    return normalizedEntries(std::move(moved));
}

SidebarLayout::DividerChoices SidebarLayout::dividerChoices(const QList<SidebarEntry>& entries, int position)
{
    DividerChoices choices;
    const std::optional<int> index = boardIndex(position, entries);
    if (!index)
        return choices;
    const int boardCount = int(boardEntryPositions(entries).size());
    choices.above = *index >= 1 && !entries.at(position - 1).isDivider();
    choices.below = *index < boardCount - 1 && position + 1 < entries.size() && !entries.at(position + 1).isDivider();
    return choices;
}

std::optional<QList<SidebarEntry>> SidebarLayout::insertingDivider(const QList<SidebarEntry>& entries, int position,
                                                                   bool below, const SidebarDivider& divider)
{
    if (position < 0 || position >= entries.size())
        return std::nullopt;
    const int at = below ? position + 1 : position;
    if (at - 1 >= 0 && at - 1 < entries.size() && entries.at(at - 1).isDivider())
        return std::nullopt;
    if (at < entries.size() && entries.at(at).isDivider())
        return std::nullopt;
    QList<SidebarEntry> changed = entries;
    changed.insert(at, SidebarEntry::divider(divider));
    return normalizedEntries(std::move(changed));
}

std::optional<QList<SidebarEntry>> SidebarLayout::recolouringDivider(const QList<SidebarEntry>& entries, int position,
                                                                     SidebarDividerColor color)
{
    if (position < 0 || position >= entries.size() || !entries.at(position).isDivider())
        return std::nullopt;
    QList<SidebarEntry> changed = entries;
    SidebarDivider divider = changed.at(position).dividerValue();
    divider.color = color;
    changed[position] = SidebarEntry::divider(divider);
    return normalizedEntries(std::move(changed));
}

std::optional<QList<SidebarEntry>> SidebarLayout::removingEntry(const QList<SidebarEntry>& entries, int position,
                                                                const QUuid& expectedId)
{
    if (position < 0 || position >= entries.size() || entries.at(position).id() != expectedId)
        return std::nullopt;
    QList<SidebarEntry> changed = entries;
    changed.removeAt(position);
    return normalizedEntries(std::move(changed));
}

} // namespace pellor
