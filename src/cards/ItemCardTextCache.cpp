#include "cards/ItemCardTextCache.h"

#include "text/RenderedText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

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
    m_measured.insert(item.id, Measured{item.content, width, rendered->height(), m_generation});
    return *rendered;
}

std::optional<int> ItemCardTextCache::measuredHeight(const Item& item, qreal width) const
{
    const auto found = m_measured.constFind(item.id);
    if (found == m_measured.cend() || found->generation != m_generation || found->width != width
        || found->content != item.content)
        return std::nullopt;
    return found->height;
}

int ItemCardTextCache::likelyHeight(const Item& item, qreal width) const
{
    if (const auto found = m_measured.constFind(item.id); found != m_measured.cend())
        return found->height;
    // Lines of average characters, each paragraph at least one.
    const QFontMetricsF metrics(RenderedText::paletteTheme().baseFont);
    const qreal perLine = std::max(1.0, std::floor(width / std::max(1.0, metrics.averageCharWidth())));
    qreal lines = 0;
    for (const QStringView paragraph : QStringView(item.content).split(u'\n'))
        lines += std::max(1.0, std::ceil(qreal(paragraph.size()) / perLine));
    return int(std::ceil(lines * metrics.lineSpacing() + 2 * RenderedText::verticalInset));
}

bool ItemCardTextCache::setMembers(const QList<BoardUser>& members)
{
    if (m_members == members)
        return false;
    m_members = members;
    m_texts.clear();
    ++m_generation;
    return true;
}

void ItemCardTextCache::clear()
{
    m_texts.clear();
    ++m_generation;
}

} // namespace pellor
