#pragma once

#include "text/ParsedMarkdown.h"

#include <QString>

namespace pellor {

// Parses markdown (CommonMark with strikethrough and tables) into runs that
// carry their block chain and inline marks.
class MarkdownParser {
public:
    static ParsedMarkdown parse(const QString& source);

    // The source as one plain run without attributes, for a parser failure.
    static ParsedMarkdown plain(const QString& source);
};

} // namespace pellor
