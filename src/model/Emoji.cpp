/*
 * Decodes text to whole code points and asks ICU about each one, stopping at the first emoji.
 */
#include "model/Emoji.h"

#include <QList>

#include <unicode/uchar.h>

namespace pellor {

bool containsEmoji(QStringView text)
{
    // Decoding joins surrogate pairs, which could not be classified half by half.
    for (const char32_t scalar : text.toUcs4()) {
        const auto codePoint = static_cast<UChar32>(scalar);
        if (u_hasBinaryProperty(codePoint, UCHAR_EMOJI_PRESENTATION))
            return true;
        if (scalar > 0x7F && u_hasBinaryProperty(codePoint, UCHAR_EMOJI))
            return true;
    }
    return false;
}

} // namespace pellor
