#pragma once

#include "text/StyledText.h"
#include "text/TextTheme.h"

class QTextDocument;

namespace pellor {

// Fills a QTextDocument from styled text, for the renderer to lay out and paint.
// Links become anchors, line feeds become blocks with the text's line spacing,
// badges become inline objects sized by BadgeTextObject.
class TextDocumentBuilder {
public:
    static void build(const StyledText& text, const TextTheme& theme, QTextDocument* document);
};

} // namespace pellor
