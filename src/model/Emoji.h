#pragma once

#include <QStringView>

namespace pellor {

// True as soon as one scalar of the text counts as an emoji: above U+007F it
// must have the Emoji or Emoji_Presentation property, at or below U+007F only
// Emoji_Presentation counts (so digits, "#" and "*" never do).
bool containsEmoji(QStringView text);

} // namespace pellor
