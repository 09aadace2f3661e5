#include "cards/ItemCardTextCache.h"

#include "text/RenderedText.h"

namespace pellor {

ItemCardTextCache::ItemCardTextCache(int capacity)
    : m_texts(capacity)
{
}

ItemCardTextCache::~ItemCardTextCache() = default;

RenderedText& ItemCardTextCache::text(const Item& item, qreal width)
{
    RenderedText* rendered = m_texts.object(item.id);
    if (!rendered) {
        rendered = new RenderedText;
        rendered->setTheme(RenderedText::paletteTheme());
        m_texts.insert(item.id, rendered);
    }
    rendered->setContent(item.content, m_members);
    rendered->setWidth(width);
    return *rendered;
}

void ItemCardTextCache::setMembers(const QList<BoardUser>& members)
{
    if (m_members == members)
        return;
    m_members = members;
    m_texts.clear();
}

void ItemCardTextCache::clear()
{
    m_texts.clear();
}

} // namespace pellor
