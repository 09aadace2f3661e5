#include "reports/DashboardChartView.h"

#include "reports/ReportFonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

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
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    emit hoveringChanged(hovering);
    scene()->update();
    viewport()->update();
}

QList<ChartValueLabel> DashboardChartView::currentLabels() const
{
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
    const qreal width = metrics.horizontalAdvance(text) + 12;
    const qreal height = metrics.height() + 4;
    return {-width / 2, -height / 2, width, height};
}

void DashboardChartView::paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                                   const QFont& font)
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, Palette::withAlpha(Palette::windowBackground(), 0.9));
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(capsule);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
}

void DashboardChartView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    const QList<ChartValueLabel> labels = currentLabels();
    if (labels.isEmpty())
        return;
    const QFont font = ReportFonts::caption2();
    const qreal gap = 4;
    QHash<int, QRectF> lastInLane;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const ChartValueLabel& label : labels) {
        QRectF pill = pillRect(label.text, font);
        QPointF centre = label.at + QPointF(0, label.offsetY);
        if (!label.centered)
            centre.ry() -= pill.height() / 2 + gap;
        pill.translate(centre);
        // Long series would bury the chart under labels: skip those that
        // would cover the last one drawn in the same lane.
        const auto previous = lastInLane.constFind(label.lane);
        if (previous != lastInLane.cend() && previous->adjusted(-2, 0, 2, 0).intersects(pill))
            continue;
        lastInLane.insert(label.lane, pill);
        paintPill(*painter, pill, label.text, label.color, font);
        if (!label.caption.isEmpty()) {
            painter->setFont(font);
            painter->setPen(Palette::secondaryLabel());
            const QRectF below(pill.left() - 20, pill.bottom() + 2, pill.width() + 40, QFontMetricsF(font).height());
            painter->drawText(below, Qt::AlignHCenter | Qt::AlignTop, label.caption);
        }
    }
    painter->restore();
}

} // namespace pellor
