#pragma once

#include "text/ParsedMarkdown.h"
#include "text/StyledText.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellor {

// The output text of the content pass and the table from parsed-text offsets
// to output offsets (one entry per UTF-16 unit of the parsed text, plus one).
struct BuiltText {
    StyledText text;
    QList<qsizetype> positionMap;
};

// The markdown-to-styled-text steps of the renderer's content pass.
class MarkdownAttributedText {
public:
    // Line endings unified; one line feed becomes a hard break, two or more
    // are kept as a paragraph break.
    static QString prepareMarkdownSource(const QString& itemText);

    // The identity of the run's innermost leaf block (paragraph, heading, code
    // block, table row...), if any.
    static std::optional<int> leafIdentity(const ParsedRun& run);
    static std::optional<int> paragraphIdentity(const ParsedRun& run);
    static QSet<int> listIdentities(const ParsedRun& run);

    // Appends the runs with separators between blocks; separators carry the
    // base font size and the label colour, the pieces only their link and marks.
    static BuiltText buildAttributedText(const ParsedMarkdown& parsed, qreal basePointSize);

    // Base font, label colour and a 4-point line spacing wherever unset.
    static void applyBaseAttributes(StyledText& text, qreal basePointSize);

    // Every run marked as code gets the code accent colour.
    static void colorInlineCode(const ParsedMarkdown& parsed, BuiltText& built);

    // Plain runs (neither strong nor code) whose colour is `match` (or unset)
    // get `replacement`.
    static void recolorPlainRuns(const ParsedMarkdown& parsed, BuiltText& built, ColorRole match,
                                 ColorRole replacement);

    static constexpr qreal lineSpacing = 4.0;

    // Calls `visit` with each run's output range, found through the position map.
    template <typename Visit>
    static void forEachRunRange(const ParsedMarkdown& parsed, const BuiltText& built, Visit visit)
    {
        qsizetype parsedOffset = 0;
        for (const ParsedRun& run : parsed.runs) {
            const qsizetype from = built.positionMap.value(parsedOffset);
            const qsizetype to = outputEndOfRun(built, parsedOffset, run.text.size());
            visit(run, from, to - from);
            parsedOffset += run.text.size();
        }
    }

private:
    static qsizetype outputEndOfRun(const BuiltText& built, qsizetype parsedStart, qsizetype parsedLength);
};

} // namespace pellor
