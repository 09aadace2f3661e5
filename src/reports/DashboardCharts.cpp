/*
 * Builds the dashboard's four charts from ready-made metrics: status lines, a status ring, an
 * averaged-days curve and weekly bars. A builder starts from the same bare chart, adds series and
 * styled axes, and returns a view holding a label source that works out scene positions from the
 * chart's current layout. The line charts draw smoothed samples but keep hidden dots at the real
 * data points, which appear on hover and also feed the labels. Points must arrive in time order,
 * because the first and last set the date range.
 */
#include "reports/DashboardCharts.h"

#include "reports/CurveSampler.h"
#include "reports/DashboardChartView.h"
#include "reports/DashboardFormat.h"
#include "reports/ReportFonts.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pellor {

namespace {

constexpr qreal msecsPerDay = 86400000.0;
// Upper limit for the week labels under the activity bars; the bars themselves are not limited.
constexpr qsizetype maximumWeekLabels = 8;

QChart* makeChart()
{
    auto* chart = new QChart;
    // The theme comes first because applying one resets colours and fonts set before it.
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Hidden by default but already styled, so a chart that wants a legend only has to show and
    // align it.
    chart->legend()->setVisible(false);
    chart->legend()->setLabelColor(Palette::secondaryLabel());
    chart->legend()->setFont(ReportFonts::caption());
    return chart;
}

void styleAxis(QAbstractAxis* axis)
{
    axis->setLabelsColor(Palette::secondaryLabel());
    axis->setLabelsFont(ReportFonts::caption());
    axis->setGridLineColor(Palette::hairline());
    axis->setLinePenColor(Palette::strongHairline());
    axis->setTitleVisible(false);
}

QDateTimeAxis* dateAxis(qint64 firstMsecs, qint64 lastMsecs)
{
    auto* axis = new QDateTimeAxis;
    // A single day or week still needs a span to draw in.
    if (lastMsecs - firstMsecs < msecsPerDay) {
        // A lone point gets 3.5 days on either side, so it sits in the middle of a seven-day axis
        // instead of a range of zero width.
        firstMsecs -= qint64(msecsPerDay * 3.5);
        lastMsecs += qint64(msecsPerDay * 3.5);
    }
    axis->setRange(QDateTime::fromMSecsSinceEpoch(firstMsecs), QDateTime::fromMSecsSinceEpoch(lastMsecs));
    axis->setFormat(QStringLiteral("MMM d"));
    axis->setTickCount(6);
    styleAxis(axis);
    return axis;
}

// A count axis from zero with whole-number steps.
QValueAxis* countAxis(int maximum)
{
    auto* axis = new QValueAxis;
    // With no items at all the axis still gets a usable range: a maximum of 0 counts as 1 and the
    // axis runs from 0 to 2.
    const int top = std::max(maximum, 1);
    int step = 1;
    // Takes the first step whose whole-number quotient is at most 5. For 29 that is 5, as 29 / 5
    // gives 5, and the axis ends at 30.
    for (int candidate : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000}) {
        step = candidate;
        if (top / candidate <= 5)
            break;
    }
    const int rounded = int(std::ceil(double(top) / step)) * step;
    // A maximum that falls exactly on a step gets one step more, so the top value doesn't touch
    // the edge: 20 has step 5 and an axis up to 25.
    axis->setRange(0, rounded == top ? rounded + step : rounded);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(QStringLiteral("%d"));
    styleAxis(axis);
    return axis;
}

void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    // The series has to be in the chart before an axis can be attached, and callers must have
    // added both axes by then.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Marks the real data points, not the smoothed samples. They start hidden, are shown on hover, and
// their points are read back when labels are built.
QScatterSeries* hoverPoints(const QList<QPointF>& points, const QColor& color, qreal diameter)
{
    auto* marks = new QScatterSeries;
    marks->append(points);
    marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    marks->setMarkerSize(diameter);
    marks->setColor(color);
    marks->setBorderColor(color);
    marks->setVisible(false);
    return marks;
}

void hideFromLegend(QChart* chart, QAbstractSeries* series)
{
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

QPointF scenePosition(QChart* chart, const QPointF& value, QAbstractSeries* series)
{
    // The first mapping gives a position within the chart item, the second one in the scene, where
    // the labels are placed and drawn.
    return chart->mapToScene(chart->mapToPosition(value, series));
}

// Ties a status to the count it reads from a trend point and to the vertical shift of its labels,
// negative being up.
struct StatusLine {
    ItemStatus status;
    int (*count)(const BoardDashboardMetrics::StatusTrendPoint&);
    qreal labelOffset;
};

} // namespace

QString DashboardCharts::statusLabel(ItemStatus status)
{
    switch (status) {
    case ItemStatus::todo:
        return QStringLiteral("Todo");
    case ItemStatus::inProgress:
        return QStringLiteral("In progress");
    case ItemStatus::done:
        return QStringLiteral("Done");
    }
    return {};
}

// Draws one smoothed line per status over shared axes. Without points it returns the view with an
// empty chart, with no axes and no label source.
DashboardChartView* DashboardCharts::progressTrend(const QList<BoardDashboardMetrics::StatusTrendPoint>& points)
{
    QChart* chart = makeChart();
    auto* view = new DashboardChartView(chart);
    if (points.isEmpty())
        return view;
    // One maximum over all three counts, since the lines share the y axis.
    int maximum = 0;
    for (const auto& point : points)
        maximum = std::max({maximum, point.done, point.inProgress, point.todo});
    auto* x = dateAxis(points.first().date.toMSecsSinceEpoch(), points.last().date.toMSecsSinceEpoch());
    auto* y = countAxis(maximum);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // Done above, In progress beside, Todo below the point, so one day's three labels stay apart.
    static const StatusLine lines[] = {
        {ItemStatus::done, [](const BoardDashboardMetrics::StatusTrendPoint& point) { return point.done; }, -18},
        {ItemStatus::inProgress, [](const BoardDashboardMetrics::StatusTrendPoint& point) { return point.inProgress; }, 0},
        {ItemStatus::todo, [](const BoardDashboardMetrics::StatusTrendPoint& point) { return point.todo; }, 18},
    };
    // What the hover handler and the label source need of a line. Both capture a copy of the list,
    // as the local one is gone once the builder returns.
    struct Marks {
        QScatterSeries* series;
        QColor color;
        qreal offset;
        QList<int> counts;
    };
    QList<Marks> marks;
    for (const StatusLine& line : lines) {
        QList<QPointF> values;
        QList<int> counts;
        values.reserve(points.size());
        for (const auto& point : points) {
            // Dates become milliseconds, the unit of the date axis. The counts are kept alongside
            // at the same index, so a label takes its whole number from there.
            values.append({qreal(point.date.toMSecsSinceEpoch()), qreal(line.count(point))});
            counts.append(line.count(point));
        }
        const QColor color = StatusColors::forStatus(line.status);
        auto* series = new QLineSeries;
        series->setName(statusLabel(line.status));
        // The monotone curve keeps the line from dipping below zero or above a real count between
        // days. With 31 days it takes 20 steps per gap, 601 samples in all.
        series->append(CurveSampler::monotone(values, CurveSampler::stepsFor(values.size())));
        series->setPen(QPen(color, 2));
        attach(chart, series, x, y);
        QScatterSeries* dots = hoverPoints(values, color, 6);
        attach(chart, dots, x, y);
        hideFromLegend(chart, dots);
        marks.append({dots, color, line.labelOffset, counts});
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // The chart is the connection's context object, so the handler is dropped together with the
    // chart it uses.
    QObject::connect(view, &DashboardChartView::hoveringChanged, chart, [chart, marks](bool hovering) {
        for (const Marks& mark : marks) {
            mark.series->setVisible(hovering);
            hideFromLegend(chart, mark.series); // showing a series shows its legend entry again
        }
    });
    view->setLabelSource([chart, marks] {
        QList<ChartValueLabel> labels;
        for (const Marks& mark : marks) {
            const QList<QPointF> values = mark.series->points();
            // Today's figures always show; earlier days give way where labels would meet.
            for (int index = 0; index < values.size(); ++index)
                labels.append({scenePosition(chart, values.at(index), mark.series),
                               DashboardFormat::countText(mark.counts.at(index)), mark.color, {}, mark.offset, false,
                               index == values.size() - 1});
        }
        return labels;
    });
    return view;
}

DashboardChartView* DashboardCharts::statusBreakdown(const QList<BoardDashboardMetrics::StatusSlice>& slices)
{
    QChart* chart = makeChart();
    auto* view = new DashboardChartView(chart);
    auto* ring = new QPieSeries;
    // Hole and pie size are both fractions of the chart area, so the hole is given as 0.55 of the
    // ring's 0.8, which is 0.44.
    ring->setHoleSize(0.55 * 0.8);
    ring->setPieSize(0.8);
    chart->addSeries(ring);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // The legend lists every status in a fixed order, also those without items.
    struct Sector {
        // Keeps a slice together with its figures, so a label can combine the slice's current
        // angles with the count and total.
        QPieSlice* slice;
        BoardDashboardMetrics::StatusSlice value;
    };
    QList<Sector> sectors;
    for (ItemStatus status : allItemStatuses()) {
        const auto value = std::find_if(slices.cbegin(), slices.cend(),
                                        [status](const BoardDashboardMetrics::StatusSlice& slice) { return slice.status == status; });
        // A status missing from the input gets the value 0, which takes up no angle but still
        // creates a legend entry.
        auto* slice = ring->append(statusLabel(status), value == slices.cend() ? 0 : value->count);
        slice->setColor(StatusColors::forStatus(status));
        slice->setLabelVisible(false);
        if (value == slices.cend()) {
            slice->setPen(Qt::NoPen); // kept for the legend only
            continue;
        }
        // A 2-point gap between sectors, drawn in the window's colour.
        slice->setBorderColor(Palette::windowBackground());
        slice->setBorderWidth(2);
        // Only statuses found in the input get here, so the legend-only slices carry no label.
        sectors.append({slice, *value});
    }
    view->setLabelSource([chart, ring, sectors] {
        QList<ChartValueLabel> labels;
        const QRectF area = chart->plotArea();
        // The ring fits the shorter side of the plot area. For 200 by 300 the outer radius is 80,
        // the hole's 44, and the labels sit halfway at 62.
        const qreal outer = std::min(area.width(), area.height()) / 2 * ring->pieSize();
        const qreal middle = outer * (1 + ring->holeSize() / ring->pieSize()) / 2;
        const QPointF centre = chart->mapToScene(area.center());
        // Half of this height is taken off the label's position, so that pill and caption
        // together, not the pill alone, are centred on the ring.
        const qreal captionHeight = QFontMetricsF(ReportFonts::caption2()).height();
        // Every sector shows its figures, pinned: those of small sectors side
        // by side are moved apart, never dropped.
        for (const Sector& sector : sectors) {
            // Pie angles are in degrees, clockwise from twelve o'clock, hence sine for x and
            // negative cosine for y. A slice from 0 to 180 has its middle at 90, straight to the
            // right.
            const qreal angle = qDegreesToRadians(sector.slice->startAngle() + sector.slice->angleSpan() / 2);
            const QPointF at = centre + QPointF(std::sin(angle) * middle, -std::cos(angle) * middle);
            labels.append({at, DashboardFormat::itemsText(sector.value.count), StatusColors::forStatus(sector.value.status),
                           DashboardFormat::percentText(sector.value.count, sector.value.totalCount),
                           -captionHeight / 2, true, true});
        }
        return labels;
    });
    return view;
}

// Draws the weekly averages as a spline with a tinted area beneath. As in the progress chart, no
// points means an empty chart without axes.
DashboardChartView* DashboardCharts::cycleTimeTrend(const QList<BoardDashboardMetrics::CycleTimePoint>& points)
{
    QChart* chart = makeChart();
    auto* view = new DashboardChartView(chart);
    if (points.isEmpty())
        return view;
    double low = points.first().averageDays, high = low;
    QList<QPointF> values;
    for (const auto& point : points) {
        values.append({qreal(point.weekStart.toMSecsSinceEpoch()), point.averageDays});
        low = std::min(low, point.averageDays);
        high = std::max(high, point.averageDays);
    }
    auto* x = dateAxis(qint64(values.first().x()), qint64(values.last().x()));
    auto* y = new QValueAxis;
    // Values from 2 to 6 get a margin of 0.6 and an axis from 1.4 to 6.6. Equal values get at
    // least 0.5 each way, and the lower end stops at 0.
    const double pad = std::max((high - low) * 0.15, 0.5);
    y->setRange(std::max(0.0, low - pad), high + pad);
    // This can widen the range, so the code below reads the limits back from the axis instead of
    // using low and high.
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.1f"));
    styleAxis(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // The spline is worked out in the chart's own proportions, where its curve is seen.
    const double spanX = std::max(values.last().x() - values.first().x(), 1.0);
    const double spanY = std::max(y->max() - y->min(), 1e-6);
    // Maps the points into a box 2 wide and 1 high. In raw units a week is 604800000 milliseconds
    // against a few days of value, so the distances that shape the spline would depend on x alone.
    QList<QPointF> scaled;
    for (const QPointF& value : values)
        scaled.append({(value.x() - values.first().x()) / spanX * 2, (value.y() - y->min()) / spanY});
    QList<QPointF> curve = CurveSampler::catmullRom(scaled, CurveSampler::stepsFor(scaled.size()));
    // Undoes the scaling with the same spans, so the samples are back in axis units.
    for (QPointF& point : curve)
        point = {values.first().x() + point.x() / 2 * spanX, y->min() + point.y() * spanY};

    const QColor purple = StatusColors::systemPurple();
    auto* upper = new QLineSeries;
    upper->append(curve);
    // The area's lower edge follows the same x values at the bottom of the axis, which need not be
    // zero.
    auto* lower = new QLineSeries;
    for (const QPointF& point : curve)
        lower->append(point.x(), y->min());
    // The area is drawn without an outline, so the stroke comes from a separate line series added
    // after it and lies on top of the tint.
    auto* area = new QAreaSeries(upper, lower);
    area->setColor(Palette::withAlpha(purple, 0.25));
    area->setBorderColor(Qt::transparent);
    area->setPen(Qt::NoPen);
    attach(chart, area, x, y);
    auto* line = new QLineSeries;
    line->append(curve);
    line->setPen(QPen(purple, 2));
    attach(chart, line, x, y);
    QScatterSeries* dots = hoverPoints(values, purple, 5.5);
    attach(chart, dots, x, y);

    QObject::connect(view, &DashboardChartView::hoveringChanged, chart, [dots](bool hovering) { dots->setVisible(hovering); });
    view->setLabelSource([chart, dots, purple] {
        QList<ChartValueLabel> labels;
        // A dot's y value is the average itself, so the label text needs no separate list as it
        // does for the status counts.
        for (const QPointF& value : dots->points())
            labels.append({scenePosition(chart, value, dots), DashboardFormat::daysText(value.y()), purple, {}});
        return labels;
    });
    return view;
}

// Draws one bar per week, positioned by its index in the list and not by date, so a week missing
// from the input would leave no gap.
DashboardChartView* DashboardCharts::activityTrend(const QList<BoardDashboardMetrics::ActivityPoint>& points)
{
    QChart* chart = makeChart();
    auto* view = new DashboardChartView(chart);
    QList<QDate> weeks;
    int maximum = 0;
    auto* bars = new QBarSet(QStringLiteral("Created"));
    for (const auto& point : points) {
        weeks.append(point.weekStart.date());
        bars->append(point.count);
        maximum = std::max(maximum, point.count);
    }
    const QColor blue = Palette::systemBlue();
    bars->setColor(blue);
    bars->setBorderColor(blue);
    auto* series = new QBarSeries;
    series->append(bars);
    series->setBarWidth(0.6);
    chart->addSeries(series);

    // One mark per week, but only as many labels as fit under the bars: a
    // year of weeks would otherwise shrink every label to an ellipsis.
    auto* x = new QCategoryAxis;
    // Bars are centred on 0, 1, 2 and so on; the extra half at both ends gives the first and last
    // bar their full width.
    x->setRange(-0.5, qreal(points.size()) - 0.5);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QStringList labels = DashboardFormat::weekLabels(weeks);
    // Rounds the division up. For 52 weeks every 7th is labelled, starting at 51 % 7 = 2, so the
    // marks run 2, 9 and on to 51: eight labels, the last one under the last bar.
    const qsizetype every = std::max<qsizetype>(1, (labels.size() + maximumWeekLabels - 1) / maximumWeekLabels);
    // Counted back from the current week, so it always carries a label.
    for (qsizetype index = (labels.size() - 1) % every; index < labels.size(); index += every)
        x->append(labels.at(index), qreal(index));
    styleAxis(x);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    auto* y = countAxis(maximum);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The series joined the chart earlier, so only the axes are attached here, after they have
    // been added to the chart.
    series->attachAxis(x);
    series->attachAxis(y);

    view->setLabelSource([chart, series, bars, blue] {
        QList<ChartValueLabel> labels;
        for (int index = 0; index < bars->count(); ++index) {
            // The bar's index and value are its axis coordinates, so this is the middle of its
            // upper edge, and the label goes just above it.
            const QPointF top = scenePosition(chart, QPointF(index, bars->at(index)), series);
            // The bar set stores its values as floating point, so the count is turned back into a
            // whole number.
            labels.append({top, DashboardFormat::countText(int(bars->at(index))), blue, {}});
        }
        return labels;
    });
    return view;
}

} // namespace pellor
