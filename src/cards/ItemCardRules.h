#pragma once

#include "model/Board.h"
#include "model/Item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellor {

// The rules a card derives from its item and boards, kept apart from any
// drawing so they can be checked case by case.
class ItemCardRules {
public:
    // A text taller than this is cut to `collapsedHeight` until expanded.
    static constexpr qreal collapseThreshold = 93;
    static constexpr qreal collapsedHeight = 92;
    // The AI is offered for texts of at least this many words.
    static constexpr int improveTextMinimumWords = 10;

    // The item's board: the selected board, then the active list, then the archived list.
    static std::optional<Board> itemBoard(const QUuid& boardId, const Board& selected, const QList<Board>& boards,
                                          const QList<Board>& archivedBoards);
    static bool isContentTruncated(qreal contentHeight, bool isExpanded, bool isEditing);
    // Whether a click toggles the expansion.
    static bool isExpandable(qreal contentHeight, bool isEditing);
    static int wordCount(const QString& text);
    static bool canImproveText(const Item& item, const std::optional<Board>& board, bool isEditing);
    // The card can be dragged and takes merge drops.
    static bool isDragSource(const Item& item, const std::optional<Board>& board);
    static bool isBoardActive(const std::optional<Board>& board) { return board && board->isActive; }

    // The item with a new text; every other field, `updatedAt` included, unchanged.
    static Item withContent(const Item& item, const QString& content);
    static Item withStatus(const Item& item, ItemStatus status);
    // An assignment refreshes `updatedAt`.
    static Item withAssignee(const Item& item, const std::optional<QUuid>& assignee, const QDateTime& now);
};

} // namespace pellor
