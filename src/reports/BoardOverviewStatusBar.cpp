/*
 * Splits a capsule into coloured parts, one for each status that has items. Counts go from
 * segmentDescriptors, which fixes order and colours, to segments, which drops zeros and turns the
 * rest into shares of the total. The accessible name and the painting both use those shares. A
 * board without items takes a separate path, with a dashed outline and a text.
 */
#include "reports/BoardOverviewStatusBar.h"

#include "reports/ReportFonts.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pellor {

BoardOverviewStatusBar::BoardOverviewStatusBar(const OverallBoardProgress& summary, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSummary(summary);
}

void BoardOverviewStatusBar::setSummary(const OverallBoardProgress& summary)
{
    m_summary = summary;
    QStringList parts;
    // Each share is rounded by itself, so the numbers need not add up to 100: three equal thirds
    // read as 33 percent each.
    for (const Segment& segment : segments(summary))
        parts.append(segment.label + u' ' + QString::number(std::llround(segment.fraction * 100)) + QStringLiteral(" percent"));
    setAccessibleName(summary.total == 0 ? QStringLiteral("No items") : parts.join(QStringLiteral(", ")));
    update();
}

QList<BoardOverviewStatusBar::SegmentDescriptor> BoardOverviewStatusBar::segmentDescriptors(const OverallBoardProgress& summary)
{
    return {
        {QStringLiteral("Done"), double(summary.done), StatusColors::done()},
        {QStringLiteral("In Progress"), double(summary.inProgress), StatusColors::inProgress()},
        {QStringLiteral("Todo"), double(summary.todo), StatusColors::todo()},
    };
}

QList<BoardOverviewStatusBar::Segment> BoardOverviewStatusBar::segments(const OverallBoardProgress& summary)
{
    QList<Segment> shown;
    // Returning early also keeps the division below away from a zero total.
    if (summary.total <= 0)
        return shown;
    for (const SegmentDescriptor& descriptor : segmentDescriptors(summary)) {
        // With 2 done, 0 in progress and 6 to do out of 8, two segments remain, of 0.25 and 0.75.
        if (descriptor.value > 0)
            shown.append({descriptor.label, descriptor.color, descriptor.value / double(summary.total)});
    }
    return shown;
}

void BoardOverviewStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel on each side is half the dashed pen's width, so its stroke stays inside the
    // widget; the filled bar uses the same shape.
    const QRectF bar = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);

    if (m_summary.total == 0) {
        QPen dashed(Palette::withAlpha(Palette::secondaryLabel(), 0.25), 2);
        dashed.setDashPattern({3, 3}); // 6-point dashes and gaps, in pen widths
        painter.setPen(dashed);
        painter.drawPath(capsule);
        QFont font = ReportFonts::sized(11, QFont::Medium);
        painter.setFont(font);
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(rect().adjusted(0, -4, 0, 4), Qt::AlignCenter, QStringLiteral("No items"));
        return;
    }

    // A faint track goes under the segments and shows wherever they don't reach.
    painter.fillPath(capsule, Palette::withAlpha(Palette::primaryText(), 0.05));
    // Segments are plain rectangles; the clip gives the first and the last their round ends.
    painter.setClipPath(capsule);
    qreal x = bar.left();
    for (const Segment& segment : segments(m_summary)) {
        // Fractions are of the inset width: in a widget 202 wide the bar is 200, so shares of 0.25
        // and 0.75 take 50 and 150.
        const qreal width = bar.width() * segment.fraction;
        painter.fillRect(QRectF(x, bar.top(), width, bar.height()), segment.color);
        x += width;
    }
}

} // namespace pellor
