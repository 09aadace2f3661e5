#pragma once

#include "model/BoardUser.h"
#include "model/Item.h"

#include <QCache>
#include <QList>
#include <QUuid>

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
    // Members show as mentions; a change lays every text out again.
    void setMembers(const QList<BoardUser>& members);
    const QList<BoardUser>& members() const { return m_members; }
    // The colours changed.
    void clear();
    int size() const { return int(m_texts.size()); }

private:
    QList<BoardUser> m_members;
    QCache<QUuid, RenderedText> m_texts;
};

} // namespace pellor
