/*
 * Lays out a card as a header followed by one replaceable content widget, and paints the rounded
 * background behind them. The constructor installs the empty state, so there is content from the
 * start; setContent later swaps it for a chart or for a new empty state.
 */
#include "reports/DashboardSection.h"

#include "reports/DashboardEmptyState.h"
#include "reports/ReportFonts.h"
#include "reports/ReportWidgets.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

DashboardSection::DashboardSection(const QString& title, const QString& insight, const QString& detail,
                                   int chartHeight, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_chartHeight(chartHeight)
{
    // Maximum makes the size hint the upper limit of the height, so spare room in the page does
    // not stretch the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(0);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(ReportWidgets::label(title, ReportFonts::headline(), Palette::primaryText()), 0, Qt::AlignBaseline);
    if (!insight.isEmpty()) {
        QFont italic = ReportFonts::subheadline();
        italic.setItalic(true);
        titleLine->addWidget(ReportWidgets::label(u'(' + insight + u')', italic, Palette::secondaryLabel()), 0, Qt::AlignBaseline);
    }
    titleLine->addStretch();
    m_layout->addLayout(titleLine);
    if (!detail.isEmpty()) {
        m_layout->addSpacing(4);
        QLabel* detailLine = ReportWidgets::label(detail, ReportFonts::caption(), Palette::secondaryLabel());
        detailLine->setWordWrap(true);
        m_layout->addWidget(detailLine);
    }
    m_layout->addSpacing(20);
    setContent(true, nullptr);
}

void DashboardSection::setContent(bool isEmpty, QWidget* chart)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deletion waits for the event loop, so the old content may still be running one of its
        // own handlers when it is replaced.
        m_content->deleteLater();
    }
    m_isEmpty = isEmpty || !chart;
    if (m_isEmpty) {
        // Ownership was passed in, so a chart that will not be shown has to be freed here;
        // deleting null does nothing.
        delete chart;
        m_content = new DashboardEmptyState(m_chartHeight);
    } else {
        m_content = chart;
        m_content->setFixedHeight(m_chartHeight);
    }
    m_layout->addWidget(m_content);
}

void DashboardSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Palette::subtleFill());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(card);
}

} // namespace pellor
