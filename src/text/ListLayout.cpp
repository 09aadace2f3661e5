#include "text/ListLayout.h"

#include <algorithm>

namespace pellor {

QList<ListLayout::ItemInfo> ListLayout::collectItems(const ParsedMarkdown& parsed)
{
    QList<ItemInfo> items;
    QHash<qint64, qsizetype> indexById;
    qsizetype offset = 0;
    for (const ParsedRun& run : parsed.runs) {
        const qsizetype runStart = offset;
        offset += run.text.size();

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

    sortListItemsForInsertion(layouts);

    TextAttributes inserted;
    inserted.fontPointSize = basePointSize;
    inserted.color = ColorRole::Label;

    QList<qsizetype>& map = built.positionMap;
    const auto insertAt = [&](qsizetype position, const QString& text) {
        built.text.insert(position, text, inserted);
        // Entries are ascending, so only the tail from the first moved entry changes.
        auto it = std::lower_bound(map.begin(), map.end(), position);
        for (; it != map.end(); ++it)
            *it += text.size();
    };

    for (const ItemLayout& layout : std::as_const(layouts)) {
        if (layout.length <= 0)
            continue;
        qsizetype s = map.value(layout.location);
        const qsizetype length = map.value(layout.location + layout.length - 1) + 1 - s;
        const QString& out = built.text.text();
        if (layout.isFirstInList && s > 0 && out.at(s - 1) != u'\n') {
            insertAt(s, QStringLiteral("\n"));
            ++s;
        }

        QString prefix(2 * std::max<qint64>(layout.info.depth, 1), u' ');
        prefix += layout.info.isOrdered ? QString::number(layout.info.ordinal) + u'.' : QStringLiteral("-");
        prefix += u' ';
        insertAt(s, prefix);

        const qsizetype after = s + prefix.size() + length;
        const QString& now = built.text.text();
        if (after < now.size() && now.at(after) != u'\n' && now.at(after - 1) != u'\n')
            insertAt(after, QStringLiteral("\n"));
    }
}

} // namespace pellor
