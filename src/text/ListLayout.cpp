/*
 * Gives list items their own lines in text that was built without list markers. The pass gathers
 * each item's range from the parsed runs, works through the items from last to first noting
 * prefixes and line feeds, then sorts the notes by offset, shifts the position map and applies
 * them together. Until then the built text and its map stay as they came, and both must stem from
 * the same parsed markdown.
 */
#include "text/ListLayout.h"

#include <algorithm>
#include <optional>

namespace pellor {

QList<ListLayout::ItemInfo> ListLayout::collectItems(const ParsedMarkdown& parsed)
{
    QList<ItemInfo> items;
    QHash<qint64, qsizetype> indexById;
    qsizetype offset = 0;
    for (const ParsedRun& run : parsed.runs) {
        const qsizetype runStart = offset;
        offset += run.text.size();

        // Blocks come innermost first, so the first hit of each kind is the nearest one. An item
        // holding nothing but a nested list has no run of its own and gets no line: "- - a" yields
        // one item, at depth 2.
        const BlockComponent* item = nullptr;
        const BlockComponent* list = nullptr;
        qint64 depth = 0;
        for (const BlockComponent& component : run.blocks) {
            if (component.kind == BlockComponent::Kind::ListItem && !item)
                item = &component;
            if (component.isList()) {
                ++depth;
                if (!list)
                    list = &component;
            }
        }
        if (!item || !list)
            continue;
        const bool ordered = list->kind == BlockComponent::Kind::OrderedList;
        // An item can span several runs, such as a bold word in its text, so later runs widen its
        // range. Text after a nested list widens the outer item's range over the nested items too.
        const auto found = indexById.constFind(item->identity);
        if (found == indexById.cend()) {
            indexById.insert(item->identity, items.size());
            items.append(ItemInfo{runStart, offset, item->ordinal, std::max<qint64>(depth, 1), ordered,
                                  list->identity, item->identity});
        } else {
            ItemInfo& info = items[*found];
            info.start = std::min(info.start, runStart);
            info.end = std::max(info.end, offset);
            info.depth = std::max({info.depth, depth, qint64(1)});
            info.isOrdered = info.isOrdered || ordered;
        }
    }
    return items;
}

QHash<qint64, QList<ListLayout::ItemLayout>> ListLayout::groupListItems(const QList<ItemLayout>& layouts)
{
    QHash<qint64, QList<ItemLayout>> groups;
    for (const ItemLayout& layout : layouts)
        groups[layout.info.containerID].append(layout);
    return groups;
}

void ListLayout::sortListItemsForInsertion(QList<ItemLayout>& layouts)
{
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const ItemLayout& a, const ItemLayout& b) { return a.location > b.location; });
}

void ListLayout::applyListLayout(const ParsedMarkdown& parsed, BuiltText& built, qreal basePointSize)
{
    const QList<ItemInfo> items = collectItems(parsed);
    if (items.isEmpty())
        return;

    QList<ItemLayout> layouts;
    layouts.reserve(items.size());
    for (const ItemInfo& info : items)
        layouts.append(ItemLayout{info, info.start, info.end - info.start, false});

    QHash<qint64, qsizetype> firstLocation;
    for (const ItemLayout& layout : std::as_const(layouts)) {
        auto it = firstLocation.find(layout.info.containerID);
        if (it == firstLocation.end() || layout.location < *it)
            firstLocation.insert(layout.info.containerID, layout.location);
    }
    for (ItemLayout& layout : layouts)
        layout.isFirstInList = firstLocation.value(layout.info.containerID) == layout.location;

    // Last item first: when an item looks at what follows its end, the insertions of the items
    // behind it are already noted.
    sortListItemsForInsertion(layouts);

    TextAttributes inserted;
    inserted.fontPointSize = basePointSize;
    inserted.color = ColorRole::Label;

    // Items are laid out from the end, as if each insertion went in at once,
    // but every insertion is only noted here (in offsets of the text as it
    // came) and all go in together at the close, which keeps the pass linear.
    // An item's insertions at one offset go before those of items laid out
    // earlier; `firstInsertedAt` tells what the text reads at such an offset.
    const QString& out = built.text.text();
    const QList<qsizetype>& map = built.positionMap;
    QList<QList<StyledText::Replacement>> itemInsertions;
    QHash<qsizetype, QChar> firstInsertedAt;
    const auto charAt = [&](qsizetype position) -> std::optional<QChar> {
        if (const auto found = firstInsertedAt.constFind(position); found != firstInsertedAt.cend())
            return *found;
        if (position < out.size())
            return out.at(position);
        return std::nullopt;
    };

    for (const ItemLayout& layout : std::as_const(layouts)) {
        if (layout.length <= 0)
            continue;
        QList<StyledText::Replacement> insertions;
        const qsizetype s = map.value(layout.location);
        // The end is the place of the last unit plus one, as the map entry after the item may
        // already lie past a block separator. This lookup needs at least one unit, hence the skip
        // above.
        const qsizetype end = map.value(layout.location + layout.length - 1) + 1;
        if (layout.isFirstInList && s > 0 && out.at(s - 1) != u'\n')
            insertions.append(StyledText::Replacement{s, 0, StyledText(QStringLiteral("\n"), inserted)});

        // Item 3 of an ordered list at depth 2 gets four spaces and "3. ".
        QString prefix(2 * std::max<qint64>(layout.info.depth, 1), u' ');
        prefix += layout.info.isOrdered ? QString::number(layout.info.ordinal) + u'.' : QStringLiteral("-");
        prefix += u' ';
        insertions.append(StyledText::Replacement{s, 0, StyledText(prefix, inserted)});
        firstInsertedAt.insert(s, insertions.first().text.text().at(0));

        // An item "a" with a nested item "b" is built as "ab". The nested item has noted a line
        // feed and its prefix at offset 1, so the outer item finds a line feed there and adds no
        // second one.
        const std::optional<QChar> following = charAt(end);
        if (following && *following != u'\n' && out.at(end - 1) != u'\n') {
            insertions.append(StyledText::Replacement{end, 0, StyledText(QStringLiteral("\n"), inserted)});
            firstInsertedAt.insert(end, u'\n');
        }
        itemInsertions.append(std::move(insertions));
    }

    // Reversing restores text order. For sibling items built as "ab", offset 1 must get the line
    // feed that ends a before the prefix of b, or that prefix would land on a's line.
    QList<StyledText::Replacement> all;
    for (auto it = itemInsertions.crbegin(); it != itemInsertions.crend(); ++it)
        all += *it;
    // An outer item's closing line feed can lie beyond the insertions of its nested items, so the
    // joined list may not ascend yet, as the walk below needs. Stability keeps the order at equal
    // offsets.
    std::stable_sort(all.begin(), all.end(),
                     [](const StyledText::Replacement& a, const StyledText::Replacement& b) {
                         return a.position < b.position;
                     });

    // A map entry moves by everything inserted at or before its offset.
    QList<qsizetype>& positions = built.positionMap;
    // Entries and insertions both ascend, so one walk serves. For the siblings "ab" the map 0, 1,
    // 2 becomes 4, 10, 11. The lengths are read here, before the list is moved away.
    qsizetype next = 0;
    qsizetype shift = 0;
    for (qsizetype& position : positions) {
        while (next < all.size() && all[next].position <= position)
            shift += all[next++].text.length();
        position += shift;
    }
    built.text.applyReplacements(std::move(all));
}

} // namespace pellor
