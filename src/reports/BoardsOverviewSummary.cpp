/*
 * Shows five totals in a row and switches each between number beside label and number above label.
 * setSummary changes the texts and resizeEvent the width, and both end in fitFigures, which
 * compares the width with what the texts need side by side. The labels, colours, numbers and
 * layouts are parallel arrays, tied together by index.
 */
#include "reports/BoardsOverviewSummary.h"

#include "reports/ReportFonts.h"
#include "reports/ReportWidgets.h"
#include "ui/StatusColors.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

// The order must match the colours in the constructor and the values in setSummary. figure also
// looks these texts up, so changing one changes what its callers must pass.
const char* const labels[5] = {"Boards", "Items", "Done", "In Progress", "Todo"};
constexpr QMargins rowMargins(18, 12 + 2, 18, 12 + 2);
constexpr int rowSpacing = 20;
constexpr int sideBySideSpacing = 8; // between a number and the label beside it

} // namespace

BoardsOverviewSummary::BoardsOverviewSummary(QWidget* parent)
    : QWidget(parent)
{
    const QColor colours[5] = {Palette::primaryText(), Palette::primaryText(), StatusColors::done(),
                               StatusColors::inProgress(), StatusColors::todo()};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowMargins);
    row->setSpacing(rowSpacing);
    for (int index = 0; index < 5; ++index) {
        auto* figure = new QHBoxLayout;
        figure->setSpacing(sideBySideSpacing);
        m_numbers[index] = ReportWidgets::label(QStringLiteral("0"), ReportFonts::sized(26, QFont::DemiBold), colours[index]);
        m_labels[index] = ReportWidgets::label(QString::fromLatin1(labels[index]), ReportFonts::sized(12, QFont::Medium), Palette::secondaryLabel());
        // The number's font is much larger than the label's, so the two are lined up on their
        // baselines.
        figure->addWidget(m_numbers[index], 0, Qt::AlignBaseline);
        figure->addWidget(m_labels[index], 0, Qt::AlignBaseline);
        figure->addStretch();
        row->addLayout(figure, 1);
        // Kept so fitFigures can turn the layout. It starts left to right, which matches m_stacked
        // being false at first.
        m_figures[index] = figure;
    }
}

int BoardsOverviewSummary::sideBySideWidth() const
{
    // Worked out from the texts alone, never from the layout's present
    // state: otherwise each arrangement would measure for the other, and
    // every relayout (a scroll bar of the grid coming or going) would flip it.
    int width = rowMargins.left() + rowMargins.right() + 4 * rowSpacing;
    for (int index = 0; index < 5; ++index)
        width += m_numbers[index]->sizeHint().width() + sideBySideSpacing + m_labels[index]->sizeHint().width();
    return width;
}

void BoardsOverviewSummary::fitFigures()
{
    const bool stacked = width() < sideBySideWidth();
    // Most resizes don't cross the limit, and stopping here spares them a new layout pass.
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    for (int index = 0; index < 5; ++index) {
        m_figures[index]->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // Stacked labels sit directly under their numbers; the side gap comes back with the row.
        m_figures[index]->setSpacing(stacked ? 0 : sideBySideSpacing);
        // Baselines line up items next to each other; in a column the number and label share a
        // left edge instead.
        const Qt::Alignment alignment = stacked ? Qt::AlignLeft : Qt::AlignBaseline;
        m_figures[index]->setAlignment(m_numbers[index], alignment);
        m_figures[index]->setAlignment(m_labels[index], alignment);
    }
    // The row's height changes with the figures': its layout and the
    // overview's measure it again.
    layout()->invalidate();
    updateGeometry();
}

void BoardsOverviewSummary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitFigures();
}

void BoardsOverviewSummary::setSummary(qsizetype boardCount, const OverallBoardProgress& totals)
{
    const qint64 values[5] = {boardCount, totals.total, totals.done, totals.inProgress, totals.todo};
    for (int index = 0; index < 5; ++index)
        m_numbers[index]->setText(QString::number(values[index]));
    fitFigures(); // longer numbers may no longer leave room beside them
}

QString BoardsOverviewSummary::figure(const QString& label) const
{
    for (int index = 0; index < 5; ++index) {
        // The match is exact, case included, and an unknown label falls through to an empty
        // string.
        if (label == QLatin1String(labels[index]))
            return m_numbers[index]->text();
    }
    return {};
}

void BoardsOverviewSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(fill, Palette::withAlpha(Palette::windowBackground(), 0.12));
    QPainterPath outline;
    // The fill covers the whole rect, while the outline is drawn half its 1.5 pen width further
    // in, so its stroke isn't cut off at the edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    painter.setPen(QPen(Palette::withAlpha(Palette::primaryText(), 0.28), 1.5));
    painter.drawPath(outline);
}

} // namespace pellor
