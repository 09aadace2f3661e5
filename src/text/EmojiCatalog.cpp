/*
 * Builds a list of emoji from ICU's character data and filters it by name. The list is made once,
 * on first use; a search walks it from front to back, so results keep code point order.
 */
#include "text/EmojiCatalog.h"

#include <unicode/uchar.h>

namespace pellor {

const QList<EmojiCatalog::Emoji>& EmojiCatalog::all()
{
    static const QList<Emoji> catalogue = [] {
        QList<Emoji> emoji;
        // Characters drawn as emoji by default, skipping the pieces that only
        // make sense inside a sequence (skin tones, flag letters).
        for (UChar32 c = 0x2000; c <= 0x1FAFF; ++c) {
            if (!u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER)
                || u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR))
                continue;
            // A name that does not fit makes ICU report a failure, so that character is skipped
            // rather than listed under half a name.
            char name[128];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
            if (U_FAILURE(status) || length <= 0)
                continue;
            const char32_t scalar = char32_t(c);
            emoji.append({QString::fromUcs4(&scalar, 1), QString::fromLatin1(name, length).toLower()});
        }
        return emoji;
    }();
    return catalogue;
}

QList<EmojiCatalog::Emoji> EmojiCatalog::search(const QString& query)
{
    const QStringList words = query.toLower().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return all();
    QList<Emoji> found;
    for (const Emoji& emoji : all()) {
        // Words match in any order and inside longer words: "fac cat" finds "cat face".
        const bool matches = std::all_of(words.cbegin(), words.cend(),
                                         [&](const QString& word) { return emoji.name.contains(word); });
        if (matches)
            found.append(emoji);
    }
    return found;
}

} // namespace pellor
