/*
 * Shows one board's progress as a header with two texts, a status bar and a legend, inside a
 * painted outline. setBoard is the one way in for data: it computes the progress once and hands
 * the same value to the texts, the bar and the legend, so they agree. The outline is painted from
 * the stored progress, in the same accent colour as the percentage.
 */
#include "reports/BoardOverviewCard.h"

#include "reports/BoardOverviewLegend.h"
#include "reports/BoardOverviewStatusBar.h"
#include "reports/ReportFonts.h"
#include "reports/ReportWidgets.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellor {

BoardOverviewCard::BoardOverviewCard(const Board& board, QWidget* parent)
    : QWidget(parent)
    , m_count(new QLabel)
    , m_percent(new QLabel)
    , m_bar(new BoardOverviewStatusBar({}))
    , m_legend(new BoardOverviewLegend({}))
{
    m_count->setFont(ReportFonts::sized(12));
    ReportWidgets::setTextColor(m_count, Palette::secondaryLabel());
    m_percent->setFont(ReportFonts::sized(18, QFont::DemiBold));
    m_percent->setToolTip(QString::fromLatin1(percentToolTip));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_count, 0, Qt::AlignBaseline);
    header->addStretch();
    header->addWidget(m_percent, 0, Qt::AlignBaseline);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_bar);
    layout->addWidget(m_legend, 0, Qt::AlignLeft);
    // The bar and the legend start from empty summaries; this call fills them, and must come after
    // all the child widgets exist.
    setBoard(board);
}

void BoardOverviewCard::setBoard(const Board& board)
{
    m_board = board;
    m_progress = board.progress();
    const OverallBoardProgress& progress = m_progress;
    m_count->setText(itemCountText(progress.total));
    m_percent->setText(OverallBoardProgress::percentText(progress.total, progress.done));
    ReportWidgets::setTextColor(m_percent, accentColor(progress));
    m_bar->setSummary(progress);
    m_legend->setSummary(progress);
    // The labels and the bar repaint themselves, but the outline belongs to this widget and its
    // colour may have changed.
    update();
}

QString BoardOverviewCard::itemCountText() const
{
    return m_count->text();
}

QString BoardOverviewCard::percentText() const
{
    return m_percent->text();
}

QColor BoardOverviewCard::accentColor(const OverallBoardProgress& progress)
{
    QColor colour = Palette::systemRed();
    // Without items there is no share to divide out, so the colour stays red.
    if (progress.total >= 1) {
        const double share = double(progress.done) / double(progress.total);
        // Tested from the highest limit down, each limit belonging to the colour above it: 3 of 4
        // done is 0.75 and gives green, 1 of 4 is 0.25 and gives orange.
        if (share >= 1.0)
            colour = StatusColors::systemPurple();
        else if (share >= 0.75)
            colour = StatusColors::systemGreen();
        else if (share >= 0.5)
            colour = StatusColors::systemYellowGreen();
        else if (share >= 0.25)
            colour = StatusColors::systemOrange();
    }
    return Palette::withAlpha(colour, 0.75);
}

QString BoardOverviewCard::itemCountText(qint64 total)
{
    return QString::number(total) + (total == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

void BoardOverviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(m_progress);
    QPainterPath outline;
    // The inset is half the 1.5 pen width, so the whole stroke falls inside the widget instead of
    // being cut at its edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    // The accent is already at 0.75 opacity, so the outline comes out at 0.75 * 0.9 = 0.675.
    painter.setPen(QPen(Palette::withAlpha(accent, accent.alphaF() * 0.9), 1.5));
    painter.drawPath(outline);
}

} // namespace pellor
