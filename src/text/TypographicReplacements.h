#pragma once

#include "text/TextRange.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

namespace pellor {

// The editor's text rules: typographic replacements, the zero-width guard in
// front of a leading emoji, and moving the caret along with a change.
class TypographicReplacements {
public:
    static const QList<QPair<QString, QString>>& table();

    // Applies the table in order over the whole text, except inside links,
    // markdown link targets, inline code and @mentions, which stay as typed,
    // and a sequence whose first character is escaped with a backslash.
    // "1/4" and "3/4" become fractions only when no digit or "/" touches them.
    static QString normalize(const QString& text);
    // The same, moving each of `tracked` (offsets into `text`) to where it
    // lands in the result; an offset inside a replaced sequence lands after
    // its replacement.
    static QString normalize(const QString& text, QList<qsizetype>& tracked);
    // The same, leaving the `kept` stretches as they are: an occurrence that
    // reaches into one is passed over. They come back moved with the text,
    // in order, overlapping ones as one.
    static QString normalize(const QString& text, QList<qsizetype>& tracked, QList<TextRange>& kept);

    // True for a character (grapheme cluster) that shows as an emoji: "😀",
    // a keycap, "#", "©", "™"; not a plain letter or digit.
    static bool isEmojiCharacter(QStringView character);

    // The text the editor shows: with the guard in front exactly when the text
    // starts with an emoji character.
    static QString displayText(const QString& text);

    // The selection after the display text changed length by `delta`.
    static TextRange shiftSelection(const TextRange& selection, qsizetype delta, const QString& display);

    static QString firstCharacter(QStringView text);

    static constexpr QChar guard = QChar(0x200B);
};

} // namespace pellor
