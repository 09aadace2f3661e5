/*
 * Connects one RenderedText to Qt's widget events: text, members and theme go in through the
 * setters, and sizes, drawing and hit tests come back from that shared object. A height query may
 * leave it laid out at another width, so painting and presses set the real width first. A press
 * notes in m_pressedOnTarget whether it landed on a mention or link, and the moves and release
 * that follow are kept or passed on by that flag.
 */
#include "text/MarkdownRenderer.h"

#include "text/MentionPopoverView.h"
#include "ui/Popover.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pellor {

MarkdownRenderer::MarkdownRenderer(QWidget* parent)
    : MarkdownRenderer(QString(), {}, parent)
{
}

MarkdownRenderer::MarkdownRenderer(const QString& text, const QList<BoardUser>& members, QWidget* parent)
    : QWidget(parent)
    , m_members(members)
{
    // Moves must arrive with no button held, or the pointing hand would not show on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_rendered.setTheme(theme());
    m_rendered.setContent(text, members);
}

void MarkdownRenderer::setText(const QString& text)
{
    if (m_rendered.setContent(text, m_members))
        contentChanged();
}

void MarkdownRenderer::setMentionCandidates(const QList<BoardUser>& members)
{
    m_members = members;
    // The text stays the same; it is set again because its mentions depend on the member list.
    if (m_rendered.setContent(m_rendered.text(), m_members))
        contentChanged();
}

TextTheme MarkdownRenderer::theme() const
{
    // Built anew from the palette on each call, with the base font laid over it, so a palette or
    // style change keeps the font given to setBaseFont.
    TextTheme theme = RenderedText::paletteTheme();
    if (m_baseFont)
        theme.baseFont = *m_baseFont;
    return theme;
}

void MarkdownRenderer::setBaseFont(const std::optional<QFont>& font)
{
    m_baseFont = font;
    m_rendered.setTheme(theme());
    updateGeometry();
    update();
}

void MarkdownRenderer::contentChanged()
{
    if (width() > 0)
        m_rendered.setWidth(width());
    updateGeometry();
    update();
}

int MarkdownRenderer::heightForWidth(int width) const
{
    // Answering for another width lays the text out there; painting lays it
    // out again at the real width, which costs nothing when they agree.
    return m_rendered.heightForWidth(width);
}

QSize MarkdownRenderer::sizeHint() const
{
    // Before the widget has a width, the hint falls back to the width the text was last laid out
    // for.
    const qreal width = this->width() > 0 ? this->width() : m_rendered.width();
    return {int(width), m_rendered.heightForWidth(width)};
}

QSize MarkdownRenderer::minimumSizeHint() const
{
    return {0, 1};
}

void MarkdownRenderer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int before = m_rendered.height();
    m_rendered.setWidth(width());
    if (m_rendered.height() != before)
        updateGeometry();
}

void MarkdownRenderer::paintEvent(QPaintEvent* event)
{
    m_rendered.setWidth(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn at the widget's origin, so mouse positions and mention rectangles need no offset.
    m_rendered.paint(&painter, QPointF(0, 0), event->rect());
}

void MarkdownRenderer::mousePressEvent(QMouseEvent* event)
{
    m_pressedOnTarget = false;
    if (event->button() != Qt::LeftButton) {
        // Right clicks reach the view behind, which shows its own menu.
        event->ignore();
        return;
    }
    m_rendered.setWidth(width());
    const RenderedText::Hit hit = m_rendered.hitTest(event->position());
    switch (hit.kind) {
    case RenderedText::Hit::Kind::None:
        // Plain text: the click belongs to whatever lies behind (a card's tap or drag).
        event->ignore();
        return;
    case RenderedText::Hit::Kind::Mention:
        m_pressedOnTarget = true;
        emit mentionSelected(hit.mention);
        showMentionPopover(hit.mention);
        break;
    case RenderedText::Hit::Kind::Link:
        m_pressedOnTarget = true;
        emit linkActivated(hit.url, m_links.open(hit.url));
        break;
    }
    event->accept();
}

void MarkdownRenderer::mouseReleaseEvent(QMouseEvent* event)
{
    // The press was passed on, so its release is too; the widget behind then gets both halves of
    // the click.
    if (!m_pressedOnTarget) {
        event->ignore();
        return;
    }
    m_pressedOnTarget = false;
    event->accept();
}

void MarkdownRenderer::mouseMoveEvent(QMouseEvent* event)
{
    const RenderedText::Hit hit = m_rendered.hitTest(event->position());
    if (hit.kind == RenderedText::Hit::Kind::None)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    if (!m_pressedOnTarget)
        event->ignore();
}

void MarkdownRenderer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_rendered.setTheme(theme());
        update();
    }
}

void MarkdownRenderer::showMentionPopover(const MentionRange& mention)
{
    if (m_popover)
        m_popover->close();
    // mentionSelected is emitted before this runs, and a slot may have hidden the widget by now.
    if (!window() || !isVisible())
        return;
    m_popover = MentionPopoverView::showBelow(mention.user, this, m_rendered.mentionRect(mention).toAlignedRect());
}

} // namespace pellor
