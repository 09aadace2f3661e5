#pragma once

#include <QString>

#include <optional>

namespace pellor {

// The AI improve-text state of one card: idle (neither), working, or a
// proposal waiting for the user's decision.
struct ItemCardMagicState {
    bool isWorking = false;
    std::optional<QString> result;

    bool isShown() const { return isWorking || result.has_value(); }
    friend bool operator==(const ItemCardMagicState&, const ItemCardMagicState&) = default;
};

} // namespace pellor
