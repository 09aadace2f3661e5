#pragma once

#include <QFlags>
#include <QString>

#include <optional>

namespace pellor {

// Inline marks the markdown parser puts on a stretch of text. They travel with
// the text so the drawing layer can decide how (or whether) to show them.
enum class InlineIntent {
    Emphasis = 1 << 0,
    StrongEmphasis = 1 << 1,
    Code = 1 << 2,
    Strikethrough = 1 << 3,
    SoftBreak = 1 << 4,
    LineBreak = 1 << 5,
    InlineHTML = 1 << 6,
    BlockHTML = 1 << 7,
};
Q_DECLARE_FLAGS(InlineIntents, InlineIntent)
Q_DECLARE_OPERATORS_FOR_FLAGS(InlineIntents)

// Colours by meaning; the theme given to the document builder maps them to
// real colours, so the text layer needs no palette.
enum class ColorRole {
    Label,        // every piece as built, separators, list markers, strong text
    PrimaryText,  // body text after recolouring, badge text
    CodeAccent,   // inline code
    Link,         // link text
    SecondaryText // mentions
};

// A date or time drawn as a pill in place of one object character.
struct BadgePayload {
    QString text;
    qreal fontPointSize = 0;

    friend bool operator==(const BadgePayload&, const BadgePayload&) = default;
};

// The attributes of one stretch of styled text. Absent values mean "not set",
// which later passes and the document builder fill with the base values.
struct TextAttributes {
    QString link;                            // empty: not a link
    InlineIntents intents;
    std::optional<qreal> fontPointSize;      // the base family without traits
    std::optional<ColorRole> color;
    bool underline = false;
    std::optional<qreal> lineSpacing;        // paragraph style: extra points between lines
    std::optional<qreal> baselineOffset;
    std::optional<BadgePayload> badge;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace pellor
