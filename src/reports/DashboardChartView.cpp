/*
 * Shows a chart and, while the pointer is over it, paints value labels on top. Entering or leaving
 * flips one hover flag, which signals the owner and requests a repaint; drawing then asks the
 * label source for fresh labels, places them and paints a pill and an optional caption for those
 * that got a place. Placement is a separate static step that works on scene coordinates and a font
 * alone. Measuring and painting have to use the same font, or the rectangles would not match the
 * text.
 */
#include "reports/DashboardChartView.h"

#include "reports/ReportFonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pellor {

DashboardChartView::DashboardChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void DashboardChartView::setHovering(bool hovering)
{
    // Repeated calls with the same state end here, so listeners hear only real changes.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    // Listeners run before the repaint is requested, so series they show or hide are part of it.
    emit hoveringChanged(hovering);
    scene()->update();
    viewport()->update();
}

QList<ChartValueLabel> DashboardChartView::currentLabels() const
{
    // An unset source gives no labels, just as a chart that isn't hovered does.
    return m_hovering && m_labels ? m_labels() : QList<ChartValueLabel>{};
}

void DashboardChartView::enterEvent(QEnterEvent* event)
{
    QChartView::enterEvent(event);
    setHovering(true);
}

void DashboardChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    setHovering(false);
}

QRectF DashboardChartView::pillRect(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Leaves 6 on either side of the text and 2 above and below: text 20 wide and 14 high gives a
    // pill from (-16, -9), 32 by 18.
    const qreal width = metrics.horizontalAdvance(text) + 12;
    const qreal height = metrics.height() + 4;
    return {-width / 2, -height / 2, width, height};
}

void DashboardChartView::paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                                   const QFont& font)
{
    // The half-unit inset keeps the one-unit outline inside the rectangle that placement reserved.
    QPainterPath capsule;
    capsule.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, Palette::withAlpha(Palette::windowBackground(), 0.9));
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(capsule);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
}

QList<PlacedValueLabel> DashboardChartView::placedLabels() const
{
    // Bounds and label points are both in scene coordinates, so they can be compared directly.
    return place(currentLabels(), ReportFonts::caption2(), sceneRect());
}

QList<PlacedValueLabel> DashboardChartView::place(const QList<ChartValueLabel>& labels, const QFont& font,
                                                  const QRectF& bounds)
{
    constexpr qreal gap = 4;       // between a point and the label above it
    constexpr qreal clearance = 2; // kept free around a label
    const auto pillFor = [&](const ChartValueLabel& label) {
        QRectF pill = pillRect(label.text, font);
        QPointF centre = label.at + QPointF(0, label.offsetY);
        // Lifts the pill so that its lower edge, and not its centre, sits the gap above the point;
        // offsetY still applies on top of that.
        if (!label.centered)
            centre.ry() -= pill.height() / 2 + gap;
        return pill.translated(centre);
    };
    // What a label covers: its pill, and the caption beneath it.
    const auto extent = [&](const PlacedValueLabel& placed) { return labelExtent(placed, font); };

    QList<PlacedValueLabel> pinned;
    QList<PlacedValueLabel> others;
    for (const ChartValueLabel& label : labels)
        (label.pinned ? pinned : others).append({label, pillFor(label)});

    // Pinned labels, top to bottom, each moved below the one above when they would meet.
    std::stable_sort(pinned.begin(), pinned.end(),
                     [](const PlacedValueLabel& a, const PlacedValueLabel& b) { return a.pill.top() < b.pill.top(); });
    // Compares each label with the one before it, which has already been moved, so shifts add up.
    // Three captionless pills 18 high in one column with tops at 0, 10 and 15 end up at 0, 20 and
    // 40.
    for (qsizetype index = 1; index < pinned.size(); ++index) {
        const QRectF above = extent(pinned.at(index - 1));
        if (above.adjusted(-clearance, 0, clearance, clearance).intersects(extent(pinned.at(index))))
            pinned[index].pill.moveTop(above.bottom() + clearance);
    }
    if (!pinned.isEmpty() && bounds.isValid()) {
        // The group as a whole stays inside the chart: down from the top edge
        // when the highest line runs along it, then up from the bottom edge
        // as far as the top allows. Each label also stays within the sides.
        qreal bottom = extent(pinned.first()).bottom();
        // The last label by top edge need not reach lowest, since captions differ and labels side
        // by side are not moved apart, so all are checked.
        for (const PlacedValueLabel& placed : std::as_const(pinned))
            bottom = std::max(bottom, extent(placed).bottom());
        // With bounds from 0 to 100, a group from 30 to 108 moves up by 8. A group from -6 to 104
        // moves down by 6, and although it then ends at 110 it isn't moved back up: the top edge
        // wins when both can't be met.
        qreal shift = std::max<qreal>(bounds.top() - pinned.first().pill.top(), 0);
        const qreal below = bottom + shift - bounds.bottom();
        if (below > 0)
            shift -= std::min(below, pinned.first().pill.top() + shift - bounds.top());
        for (PlacedValueLabel& placed : pinned) {
            placed.pill.translate(0, shift);
            // Measured after the vertical move and with the caption, which can be wider than the
            // pill.
            const QRectF covered = extent(placed);
            if (covered.right() > bounds.right())
                placed.pill.translate(bounds.right() - covered.right(), 0);
            else if (covered.left() < bounds.left())
                placed.pill.translate(bounds.left() - covered.left(), 0);
        }
    }

    // The rest, latest first, where they fit inside and cover nothing already placed.
    std::stable_sort(others.begin(), others.end(),
                     [](const PlacedValueLabel& a, const PlacedValueLabel& b) { return a.label.at.x() > b.label.at.x(); });
    // Starting from the pinned labels gives them precedence: the others are tested against them
    // and against each other's accepted places.
    QList<PlacedValueLabel> placed = pinned;
    for (const PlacedValueLabel& candidate : others) {
        const QRectF covered = extent(candidate);
        if (bounds.isValid() && !bounds.contains(covered))
            continue; // half a label at the edge says less than none
        // Only the candidate is enlarged, so two labels keep a single clearance between them and
        // not a double one.
        const QRectF room = covered.adjusted(-clearance, -clearance, clearance, clearance);
        const bool covers = std::any_of(placed.cbegin(), placed.cend(),
                                        [&](const PlacedValueLabel& shown) { return extent(shown).intersects(room); });
        if (!covers)
            placed.append(candidate);
    }
    return placed;
}

QRectF DashboardChartView::captionRect(const PlacedValueLabel& placed, const QFont& font)
{
    // The null rectangle returned here is how labelExtent recognises a label without a caption.
    if (placed.label.caption.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(placed.label.caption);
    return {placed.pill.center().x() - width / 2, placed.pill.bottom() + 2, width, metrics.height()};
}

QRectF DashboardChartView::labelExtent(const PlacedValueLabel& placed, const QFont& font)
{
    const QRectF caption = captionRect(placed, font);
    return caption.isNull() ? placed.pill : placed.pill.united(caption);
}

void DashboardChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    // The base class draws first, so the labels lie over whatever it paints.
    QChartView::drawForeground(painter, rect);
    const QList<PlacedValueLabel> labels = placedLabels();
    if (labels.isEmpty())
        return;
    const QFont font = ReportFonts::caption2();
    // The painter belongs to the view's drawing pass, so pen, font and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const PlacedValueLabel& placed : labels) {
        const ChartValueLabel& label = placed.label;
        const QRectF& pill = placed.pill;
        paintPill(*painter, pill, label.text, label.color, font);
        if (!label.caption.isEmpty()) {
            painter->setFont(font);
            painter->setPen(Palette::secondaryLabel());
            // The rectangle is exactly as wide as the measured text, so clipping is off to keep
            // rounding from shaving the last letter.
            painter->drawText(captionRect(placed, font), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                              label.caption);
        }
    }
    painter->restore();
}

} // namespace pellor
