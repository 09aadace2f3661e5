/*
 * Paints a menu row by hand: the style class supplies colours and measures, while the button's own
 * text, icon and down state decide what is drawn. sizeHint and paintEvent build on the same
 * paddings, icon size and label font, so a change to one has to be matched in the other or the
 * label no longer fits.
 */
#include "ui/ContextMenuActionButton.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {
constexpr int iconSpacing = 8;
}

ContextMenuActionButton::ContextMenuActionButton(const QString& text, ContextMenuActionStyle::Role role, QWidget* parent)
    : QAbstractButton(parent)
    , m_role(role)
{
    setText(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIconSize({14, 14});
}

void ContextMenuActionButton::setRole(ContextMenuActionStyle::Role role)
{
    m_role = role;
    update();
}

QColor ContextMenuActionButton::currentForeground() const
{
    return ContextMenuActionStyle::foreground(m_role, isEnabled(), Palette::appearance());
}

QFont ContextMenuActionButton::labelFont() const
{
    QFont font = this->font();
    font.setPointSizeF(ContextMenuActionStyle::fontPointSize);
    font.setWeight(QFont::Medium);
    return font;
}

QSize ContextMenuActionButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    int width = metrics.horizontalAdvance(text()) + 2 * ContextMenuActionStyle::horizontalPadding;
    if (!icon().isNull())
        width += iconSize().width() + iconSpacing;
    // The taller of label and icon sets the height: a 17 px label beside a 14 px icon gives 17 + 2
    // * 4 = 25.
    const int height = std::max(metrics.height(), icon().isNull() ? 0 : iconSize().height())
        + 2 * ContextMenuActionStyle::verticalPadding;
    return {width, height};
}

QSize ContextMenuActionButton::minimumSizeHint() const
{
    return sizeHint();
}

void ContextMenuActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, ContextMenuActionStyle::cornerRadius, ContextMenuActionStyle::cornerRadius);
    // The clip stays on for the icon and label too, so nothing is drawn outside the rounded
    // corners.
    painter.setClipPath(shape);
    if (isDown())
        painter.fillPath(shape, ContextMenuActionStyle::pressedBackground(m_role, Palette::appearance()));

    QRectF content = bounds.adjusted(ContextMenuActionStyle::horizontalPadding, ContextMenuActionStyle::verticalPadding,
                                     -ContextMenuActionStyle::horizontalPadding, -ContextMenuActionStyle::verticalPadding);
    const QColor foreground = currentForeground();
    if (!icon().isNull()) {
        const QSize size = iconSize();
        // Centred on the content's height, then cut to whole pixels: in a row 25 high the centre
        // is 12.5, so a 14 px icon starts at int(5.5) = 5.
        const QRect iconRect(int(content.left()), int(content.center().y() - size.height() / 2.0), size.width(), size.height());
        // Tint the icon with the row's colour so destructive rows read red throughout.
        QPixmap pixmap = icon().pixmap(size, devicePixelRatioF());
        QPainter tint(&pixmap);
        // SourceIn keeps the pixmap's alpha and replaces its colour, so the icon's shape survives
        // the fill.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), foreground);
        // The pixmap must have no painter open on it when it is drawn below.
        tint.end();
        painter.drawPixmap(iconRect, pixmap);
        // Moves the label past the icon by the same amount that sizeHint adds to the width.
        content.setLeft(content.left() + size.width() + iconSpacing);
    }
    painter.setFont(labelFont());
    painter.setPen(foreground);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace pellor
