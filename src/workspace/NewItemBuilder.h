#pragma once

#include "model/Board.h"
#include "model/Item.h"
#include "model/User.h"
#include "workspace/ViewMode.h"

#include <QString>

#include <optional>

namespace pellor {

// The item the composer's text becomes: trimmed, in the status of the tab
// shown, ordered after every item of the board (archived and filtered-out
// ones included), written by the signed-in user when there is one.
class NewItemBuilder {
public:
    // Nothing for an archived board or a text that is blank once trimmed.
    static std::optional<Item> build(const QString& text, ViewMode tab, const Board& board,
                                     const std::optional<User>& signedInUser);

    // One more than the highest order on the board; 1 for an empty board.
    static qint64 nextOrder(const Board& board);
};

} // namespace pellor
