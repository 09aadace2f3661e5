/*
 * Works out facts about a card from the arguments alone, so nothing here reads or keeps state. The
 * text rules go by measured height or word count; the board rules take an optional board, and an
 * empty one counts as inactive. The `with` functions return changed copies and leave the given
 * item untouched.
 */
#include "cards/ItemCardRules.h"

#include <QRegularExpression>

namespace pellor {

std::optional<Board> ItemCardRules::itemBoard(const QUuid& boardId, const Board& selected, const QList<Board>& boards,
                                              const QList<Board>& archivedBoards)
{
    // A selected board with a null id is passed over, even for an item whose board id is null too.
    if (!selected.id.isNull() && selected.id == boardId)
        return selected;
    for (const QList<Board>* list : {&boards, &archivedBoards}) {
        for (const Board& board : *list) {
            if (board.id == boardId)
                return board;
        }
    }
    return std::nullopt;
}

bool ItemCardRules::isContentTruncated(qreal contentHeight, bool isExpanded, bool isEditing)
{
    // A height of 93 still shows whole, while 94 is cut to 92.
    return contentHeight > collapseThreshold && !isExpanded && !isEditing;
}

bool ItemCardRules::isExpandable(qreal contentHeight, bool isEditing)
{
    return contentHeight > collapseThreshold && !isEditing;
}

int ItemCardRules::wordCount(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar character : text) {
        const bool space = character.isSpace();
        if (!space && !inWord)
            ++words;
        // Only the step from space to non-space counts, so "a  b" gives 2 despite its double
        // space.
        inWord = !space;
    }
    return words;
}

bool ItemCardRules::canImproveText(const Item& item, const std::optional<Board>& board, bool isEditing)
{
    // `isBoardActive` has to come before `board->syncWithServer`, as it rules out an empty
    // optional.
    return !item.archivedAt && !isEditing && isBoardActive(board) && board->syncWithServer
        && wordCount(item.content) >= improveTextMinimumWords;
}

bool ItemCardRules::isDragSource(const Item& item, const std::optional<Board>& board)
{
    return !item.archivedAt && isBoardActive(board);
}

Item ItemCardRules::withContent(const Item& item, const QString& content)
{
    Item copy = item;
    copy.content = content;
    return copy;
}

Item ItemCardRules::withStatus(const Item& item, ItemStatus status)
{
    Item copy = item;
    copy.status = status;
    return copy;
}

Item ItemCardRules::withAssignee(const Item& item, const std::optional<QUuid>& assignee, const QDateTime& now)
{
    Item copy = item;
    copy.assignee = assignee;
    copy.updatedAt = now;
    return copy;
}

} // namespace pellor
