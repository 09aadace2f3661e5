/*
 * Paints a board's three counts, each after a coloured dot. The static rows function fixes their
 * order and colours, and the accessible name, the size hint and the painting all go through it.
 * The status labels are not drawn; they reach the user through the accessible name.
 */
#include "reports/BoardOverviewLegend.h"

#include "reports/ReportFonts.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace pellor {

namespace {

// sizeHint and paintEvent both step by these distances, so a change here keeps the measured and
// painted widths in line.
constexpr int dotSize = 8;
constexpr int dotGap = 4;
constexpr int itemGap = 14;

QFont countFont()
{
    return ReportFonts::sized(12, QFont::DemiBold);
}

} // namespace

BoardOverviewLegend::BoardOverviewLegend(const OverallBoardProgress& summary, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSummary(summary);
}

void BoardOverviewLegend::setSummary(const OverallBoardProgress& summary)
{
    m_summary = summary;
    QStringList parts;
    for (const LegendRow& row : rows(summary))
        parts.append(row.label + u' ' + QString::number(row.count));
    setAccessibleName(parts.join(QStringLiteral(", ")));
    // The width depends on the digits, so going from 9 to 10 items needs a new measure from the
    // parent's layout as well as a repaint.
    updateGeometry();
    update();
}

QList<BoardOverviewLegend::LegendRow> BoardOverviewLegend::rows(const OverallBoardProgress& summary)
{
    return {
        {QStringLiteral("Done"), summary.done, StatusColors::done()},
        {QStringLiteral("In Progress"), summary.inProgress, StatusColors::inProgress()},
        {QStringLiteral("Todo"), summary.todo, StatusColors::todo()},
    };
}

QSize BoardOverviewLegend::sizeHint() const
{
    const QFontMetrics metrics(countFont());
    int width = 0;
    for (const LegendRow& row : rows(m_summary))
        width += dotSize + dotGap + metrics.horizontalAdvance(QString::number(row.count)) + itemGap;
    // The loop adds a gap after the last count too, which is taken off here: with counts 7 pixels
    // wide, 3 * 33 - 14 = 85.
    return {width - itemGap, std::max(metrics.height(), dotSize)};
}

void BoardOverviewLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = countFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    int x = 0;
    for (const LegendRow& row : rows(m_summary)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.color);
        // Dividing by 2.0 keeps the half pixel, so an 8 pixel dot in a height of 15 starts at 3.5,
        // truly centred.
        painter.drawEllipse(QRectF(x, (height() - dotSize) / 2.0, dotSize, dotSize));
        x += dotSize + dotGap;
        const QString count = QString::number(row.count);
        // The dot was drawn without a pen, and text needs one, so it is set again in each round.
        painter.setPen(Palette::primaryText());
        painter.drawText(QRect(x, 0, metrics.horizontalAdvance(count) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, count);
        x += metrics.horizontalAdvance(count) + itemGap;
    }
}

} // namespace pellor
