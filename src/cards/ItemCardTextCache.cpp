/*
 * Keeps laid-out texts in a bounded cache and their heights in a separate hash, both keyed by item
 * id. `text` is the one place that lays a text out, and it records the height each time; the two
 * height functions only read. The generation counter ties a height to the members and colours it
 * was made with, so older heights stop counting as measured without being erased.
 */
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
        // The cache owns the text from here and may delete the least recently used one on a later
        // insert, so a reference from `text` must not be kept across further calls.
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
    // A former height serves even if content, width or generation have changed since, as this is
    // only a guess.
    if (const auto found = m_measured.constFind(item.id); found != m_measured.cend())
        return found->height;
    // Lines of average characters, each paragraph at least one. The list
    // asks this of every row it lays out, so the font is measured once.
    if (!m_lineMetrics) {
        const QFontMetricsF metrics(RenderedText::paletteTheme().baseFont);
        m_lineMetrics = LineMetrics{std::max(1.0, metrics.averageCharWidth()), metrics.lineSpacing()};
    }
    const qreal perLine = std::max(1.0, std::floor(width / m_lineMetrics->charWidth));
    const QStringView text(item.content);
    qreal lines = 0;
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype length = (end < 0 ? text.size() : end) - start;
        // At 28 characters a line, 60 characters take 3 lines; an empty paragraph, as after a
        // trailing newline, takes 1.
        lines += std::max(1.0, std::ceil(qreal(length) / perLine));
        if (end < 0)
            break;
        start = end + 1;
    }
    return int(std::ceil(lines * m_lineMetrics->lineSpacing + 2 * RenderedText::verticalInset));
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
    m_lineMetrics.reset();
    ++m_generation;
}

} // namespace pellor
