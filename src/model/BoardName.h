#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// A board has no emoji field: its emoji is the first character of its name,
// followed by one space. These rules take such a name apart and put it back
// together. Every count is in user-perceived characters.
class BoardName {
public:
    struct Parts {
        std::optional<QString> emoji;
        QString rest;
        friend bool operator==(const Parts&, const Parts&) = default;
    };

    // A leading emoji character and the rest without its leading spaces
    // (only U+0020; tabs and line breaks stay). No emoji: the name unchanged.
    static Parts splitLeadingEmoji(const QString& name);

    // Emoji, one space and the trimmed name; the trimmed name alone without an
    // emoji (or with an empty one); the emoji alone when the name is blank.
    static QString joinEmoji(const std::optional<QString>& emoji, const QString& name);

    // Holds the joined name to `maxLength` characters by cutting the plain
    // name. The fit is measured on the trimmed, joined name; the cut counts
    // on the untrimmed name.
    static void limitName(QString& name, const std::optional<QString>& emoji, qsizetype maxLength);

    // The emoji a single edit put into a name field (as the emoji palette
    // does), or no value: with one character more, the character at the first
    // difference; otherwise a field that holds just one emoji character.
    static std::optional<QString> detectPrependedEmoji(const QString& oldText, const QString& newText);

    // The length both board-name fields hold a name to.
    static constexpr qsizetype nameLimit = 20;

    // What a board-name field becomes after one edit from `oldText` to
    // `newText`: an emoji the palette just put in (while the field waits for
    // one) or one typed at the start moves into the board's emoji, and the
    // rest is held to the limit. The wait for the palette ends either way.
    struct FieldEdit {
        QString text;                 // the field's text after the edit
        std::optional<QString> emoji; // the board's emoji after the edit
        bool rewrite = false;         // whether the field must be written
        // Whether the field still waits for the palette: never after an
        // edit, since the first change after the emoji button ends the wait.
        bool awaitingPaletteEmoji = false;
    };
    static FieldEdit applyFieldEdit(const QString& oldText, const QString& newText, const std::optional<QString>& emoji,
                                    bool awaitingPaletteEmoji, qsizetype maxLength = nameLimit);

    // One user-perceived character that counts as an emoji.
    static bool isEmojiCharacter(QStringView character);
};

} // namespace pellor
