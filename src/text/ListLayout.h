#pragma once

#include "text/MarkdownAttributedText.h"

#include <QHash>
#include <QList>

namespace pellor {

// Turns list items into plain lines: indentation of two spaces per level, a
// marker ("-" or the ordinal and "."), and line breaks between items.
class ListLayout {
public:
    struct ItemInfo {
        qsizetype start = 0; // parsed-text offsets
        qsizetype end = 0;
        qint64 ordinal = 0;
        qint64 depth = 1;
        bool isOrdered = false;
        qint64 containerID = 0;
        qint64 itemID = 0;
    };

    struct ItemLayout {
        ItemInfo info;
        qsizetype location = 0; // parsed-text offset and length
        qsizetype length = 0;
        bool isFirstInList = false;
    };

    // Inserts prefixes and line breaks into the output and keeps the position
    // map in step; the inserted text carries the base font and the label colour.
    static void applyListLayout(const ParsedMarkdown& parsed, BuiltText& built, qreal basePointSize);

    static QList<ItemInfo> collectItems(const ParsedMarkdown& parsed);
    static QHash<qint64, QList<ItemLayout>> groupListItems(const QList<ItemLayout>& layouts);
    static void sortListItemsForInsertion(QList<ItemLayout>& layouts);
};

} // namespace pellor
