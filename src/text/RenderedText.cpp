/*
 * Turns item text into a laid-out QTextDocument, paints it and tells what lies under a point. New
 * content or a new theme runs the whole render pass and then a layout, while a new width repeats
 * just the layout. Painting, hit tests and rectangles all read that one document, so they have
 * nothing to show until setContent has run. Callers' coordinates include the vertical inset and
 * the document's own start below it, so the methods convert on the way in and out.
 */
#include "text/RenderedText.h"

#include "text/RichTextRenderer.h"
#include "text/TextDocumentBuilder.h"
#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pellor {

RenderedText::RenderedText()
    : m_document(std::make_unique<QTextDocument>())
{
    // No undo steps are recorded for the rebuilds, which all go into this one document.
    m_document->setUndoRedoEnabled(false);
}

RenderedText::~RenderedText() = default;

TextTheme RenderedText::paletteTheme()
{
    TextTheme theme;
    theme.label = Palette::systemLabel();
    theme.primaryText = Palette::primaryText();
    theme.codeAccent = Palette::withAlpha(Palette::systemRed(), 0.75);
    theme.link = Palette::linkColor();
    theme.secondaryText = Palette::secondaryLabel();
    return theme;
}

bool RenderedText::setContent(const QString& text, const QList<BoardUser>& members)
{
    // m_built belongs to the test because a new object already holds an empty text and no members:
    // a first call with just those would otherwise look unchanged and never build.
    if (m_built && text == m_text && members == m_members)
        return false;
    m_text = text;
    m_members = members;
    rebuild();
    return true;
}

// Does not compare with the old theme, so an equal one rebuilds too. Before the first setContent
// the theme is just stored, and rebuild() picks it up later.
void RenderedText::setTheme(const TextTheme& theme)
{
    m_theme = theme;
    if (m_built)
        rebuild();
}

void RenderedText::rebuild()
{
    RichTextRenderer::Options options;
    // A font sized in pixels reports a point size of -1, so 16 points is used for it.
    options.basePointSize = m_theme.baseFont.pointSizeF() > 0 ? m_theme.baseFont.pointSizeF() : 16.0;
    RichTextRenderer::Result result = RichTextRenderer::render(m_text, m_members, options);
    TextDocumentBuilder::build(result.text, m_theme, m_document.get());
    m_mentions = std::move(result.mentionRanges);
    m_built = true;
    ++m_buildCount;
    relayout();
}

void RenderedText::setWidth(qreal width)
{
    // Written as !(width > 0) so that NaN, which fails every such comparison, is turned away too.
    if (!(width > 0) || !std::isfinite(width) || width == m_width)
        return;
    m_width = width;
    if (m_built)
        relayout();
}

void RenderedText::relayout()
{
    m_document->setTextWidth(m_width);
    const qreal used = m_document->documentLayout()->documentSize().height();
    // Rounds up so that the last line is not cut: a used height of 20.3 gives ceil(20.3 + 4) = 25.
    m_height = std::max(1, int(std::ceil(used + 2 * verticalInset)));
}

// When setWidth turns the width down, the answer is the height at the last accepted one. Before
// the first setContent it is still 1.
int RenderedText::heightForWidth(qreal width)
{
    setWidth(width);
    return m_height;
}

void RenderedText::paint(QPainter* painter, const QPointF& origin, const QRectF& clip) const
{
    painter->save();
    painter->translate(origin + QPointF(0, verticalInset));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_theme.label);
    // The painter is already moved to document coordinates, so the clip is shifted back by the
    // same offset. The default rectangle is not valid and leaves the painting unclipped.
    if (clip.isValid())
        context.clip = clip.translated(-origin - QPointF(0, verticalInset));
    m_document->documentLayout()->draw(painter, context);
    painter->restore();
}

int RenderedText::characterAt(const QPointF& documentPoint) const
{
    if (!m_built || documentPoint.x() < 0 || documentPoint.y() < 0)
        return -1;
    const int position = m_document->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
    // characterCount() includes the closing paragraph separator, which is no real character: "abc"
    // counts 4, so offset 3 is refused.
    if (position < 0 || position >= m_document->characterCount() - 1)
        return -1;
    return position;
}

bool RenderedText::rangeContains(qsizetype start, qsizetype length, const QPointF& documentPoint) const
{
    // The hit character alone is not enough: ExactHit also answers for the
    // empty space at the end of a short line, so check the range's own boxes.
    const qsizetype end = start + length;
    for (QTextBlock block = m_document->findBlock(int(start)); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF blockOrigin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qsizetype lineStart = block.position() + line.textStart();
            const qsizetype lineEnd = lineStart + line.textLength();
            const qsizetype from = std::max(start, lineStart);
            const qsizetype to = std::min(end, lineEnd);
            // The range [5, 12) on a line [0, 8) leaves 5 to 8. On a line [20, 30) it gives from
            // 20 and to 12, so the line is passed over.
            if (from >= to)
                continue;
            const qreal x1 = line.cursorToX(int(from - block.position()));
            const qreal x2 = line.cursorToX(int(to - block.position()));
            // In right-to-left text the end of a stretch lies left of its start, so the box begins
            // at the smaller x and takes the absolute width.
            const QRectF box(blockOrigin.x() + std::min(x1, x2), blockOrigin.y() + line.y(), std::abs(x2 - x1),
                             line.height());
            if (box.contains(documentPoint))
                return true;
        }
    }
    return false;
}

// Mentions are tried before links, so a mention inside a link wins. Whatever fails a check on the
// way comes back as Kind::None.
RenderedText::Hit RenderedText::hitTest(const QPointF& point) const
{
    Hit hit;
    const QPointF documentPoint = point - QPointF(0, verticalInset);
    const int position = characterAt(documentPoint);
    if (position < 0)
        return hit;
    for (const MentionRange& mention : m_mentions) {
        if (mention.contains(position) && rangeContains(mention.location, mention.length, documentPoint)) {
            hit.kind = Hit::Kind::Mention;
            hit.mention = mention;
            return hit;
        }
    }
    QTextCursor cursor(m_document.get());
    cursor.setPosition(position);
    // charFormat() reports on the character before the cursor, so the cursor goes just past the
    // character that was hit.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isAnchor() || format.anchorHref().isEmpty())
        return hit;
    // The whole stretch of the link, so the check covers all its lines.
    const QString href = format.anchorHref();
    qsizetype start = position;
    qsizetype end = position + 1;
    const auto hrefAt = [&](qsizetype at) {
        QTextCursor probe(m_document.get());
        probe.setPosition(int(at));
        probe.setPosition(int(at) + 1, QTextCursor::KeepAnchor);
        return probe.charFormat().anchorHref();
    };
    // Grows the stretch one character at a time both ways while the address stays the same.
    // Adjoining links with one address therefore count as a single link.
    while (start > 0 && hrefAt(start - 1) == href)
        --start;
    while (end < m_document->characterCount() - 1 && hrefAt(end) == href)
        ++end;
    if (!rangeContains(start, end - start, documentPoint))
        return hit;
    const QUrl url(href);
    if (!url.isValid())
        return hit;
    hit.kind = Hit::Kind::Link;
    hit.url = url;
    return hit;
}

QRectF RenderedText::rangeRect(qsizetype location, qsizetype length) const
{
    const QTextBlock block = m_document->findBlock(int(location));
    if (!block.isValid())
        return {};
    const QTextLayout* layout = block.layout();
    const int relative = int(location - block.position());
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return {};
    const int lineEnd = line.textStart() + line.textLength();
    // A stretch that wraps is cut at the end of its first line: from 10 with length 15 on a line
    // ending at 18, it covers 10 to 18.
    const int relativeEnd = std::min(int(location + length - block.position()), lineEnd);
    const qreal x1 = line.cursorToX(relative);
    const qreal x2 = line.cursorToX(relativeEnd);
    return QRectF(layout->position().x() + x1, layout->position().y() + line.y() + verticalInset, x2 - x1,
                  line.height());
}

} // namespace pellor
