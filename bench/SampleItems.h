#pragma once

#include "model/Board.h"
#include "model/BoardUser.h"
#include "model/Item.h"

#include <QList>
#include <QStringList>

namespace pellor::bench {

// A thousand item texts of the shapes people write: plain, mentions, dates,
// lists, code, links, emoji and a long wrapping line.
inline QStringList typicalItems()
{
    const QStringList shapes{
        "Buy milk and bread",
        "Call @ann.lee about the **Q3 budget** before 12.03.2025",
        "Fix `NullPointerException` in the sync loop\nsee https://example.com/issues/42",
        "- eggs\n- flour\n- sugar\n- butter",
        "1. draft\n2. review with @bob\n3. ship on 2025-04-01 at 14:30",
        "Meeting notes\n\nDecisions:\n- keep the *old* API\n- drop ~~legacy~~ export\n\nNext: March 3rd, 2025",
        "Read [the guide](https://docs.example.org/guide) and summarise 😀",
        "# Release\nShip the build, then tell the team. Plenty of plain words in a longer item that wraps "
        "across a few lines on a card, so layout has real work to do.",
    };
    QStringList items;
    for (int i = 0; i < 1000; ++i)
        items << shapes.at(i % shapes.size()) + QStringLiteral(" #%1").arg(i);
    return items;
}

// The two members the sample items mention.
inline QList<BoardUser> members()
{
    BoardUser ann;
    ann.email = "ann.lee@example.com";
    BoardUser bob;
    bob.email = "bob@example.com";
    return {ann, bob};
}

// A local board of `itemCount` In Progress items of those shapes, with the
// two members, the newest change first.
inline Board sampleBoard(const QString& name, int itemCount)
{
    Board board = Board::makeNew(name, false);
    board.users = members();
    const QStringList texts = typicalItems();
    for (int index = 0; index < itemCount; ++index) {
        Item item = Item::makeNew(texts.at(index % texts.size()), ItemStatus::inProgress, index + 1, board.id,
                                  std::nullopt, nullptr);
        item.updatedAt = item.updatedAt.addSecs(-index);
        board.items.append(item);
    }
    return board;
}

} // namespace pellor::bench
