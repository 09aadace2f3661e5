#pragma once

#include "cards/ItemCardMagicState.h"

#include <QString>

#include <optional>

namespace pellor {

// The state one card keeps while the column shows it. Cards are painted, not
// made of widgets, so this lives in the cards' view model, keyed by item id.
struct ItemCardState {
    QString editedContent;
    bool isExpanded = false;
    bool isShowingMetadata = false;
    qreal contentHeight = 0; // the whole text's height, without the card's padding
    bool isHovering = false;
    ItemCardMagicState magicState;
    std::optional<QString> pendingEditedContent;
    bool isDropTargeted = false;
    bool isShowingAssigneePicker = false;
    bool isHoveringAssigneeButton = false;
};

} // namespace pellor
