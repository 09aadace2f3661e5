#pragma once

#include "model/BoardUser.h"
#include "model/Item.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace pellor {

class RenderedText;

// One laid-out text per item, shared by painting and measuring, so the list
// asks each row's height without building its document again. Built again
// only when the item's text, the members or the width change.
class ItemCardTextCache {
public:
    explicit ItemCardTextCache(int capacity = 2000);
    ~ItemCardTextCache();

    RenderedText& text(const Item& item, qreal width);
    // The text's height when it has been laid out for the item's content at
    // `width` (with the current members); none when only laying it out tells.
    // Kept apart from the texts, so it outlives their eviction.
    std::optional<int> measuredHeight(const Item& item, qreal width) const;
    // What the text is likely to need without laying it out: the height it
    // had when last laid out, else an estimate from its length.
    int likelyHeight(const Item& item, qreal width) const;
    // Members show as mentions; a change lays every text out again. True
    // when they changed.
    bool setMembers(const QList<BoardUser>& members);
    const QList<BoardUser>& members() const { return m_members; }
    // The colours (or the font) changed.
    void clear();
    int size() const { return int(m_texts.size()); }

private:
    // The last height laid out for each item, and for what.
    struct Measured {
        QString content;
        qreal width = 0;
        int height = 0;
        quint64 generation = 0; // members and colours as they were
    };

    // The base font's average character width and line height, for likely heights.
    struct LineMetrics {
        qreal charWidth = 1;
        qreal lineSpacing = 0;
    };
    mutable std::optional<LineMetrics> m_lineMetrics;

    QList<BoardUser> m_members;
    QCache<QUuid, RenderedText> m_texts;
    QHash<QUuid, Measured> m_measured;
    quint64 m_generation = 0;
};

} // namespace pellor
