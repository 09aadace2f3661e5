/*
 * Places a board's card under its name, which the cell paints itself in space the layout's top
 * margin keeps free. The card holds the board, and painting reads the name back from there, so the
 * two can't differ.
 */
#include "reports/BoardOverviewCell.h"

#include "reports/BoardOverviewCard.h"
#include "reports/ReportFonts.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

namespace {

QFont nameFont()
{
    return ReportFonts::sized(14, QFont::DemiBold);
}

constexpr int padding = 8;
constexpr int nameInset = 6;

} // namespace

BoardOverviewCell::BoardOverviewCell(const Board& board, QWidget* parent)
    : QWidget(parent)
    , m_card(new BoardOverviewCard(board))
{
    auto* layout = new QVBoxLayout(this);
    // The top margin must cover nameRect and the gap below it: with a 17 pixel font height it is 8
    // + 17 + 6 + 8 = 39.
    layout->setContentsMargins(padding, padding + QFontMetrics(nameFont()).height() + nameInset + padding, padding, padding);
    layout->addWidget(m_card);
    setBoard(board);
}

void BoardOverviewCell::setBoard(const Board& board)
{
    m_card->setBoard(board);
    // The full name goes here, since the painted one may be cut short.
    setAccessibleName(board.name);
    update(nameRect());
}

const Board& BoardOverviewCell::board() const
{
    return m_card->board();
}

QRect BoardOverviewCell::nameRect() const
{
    // Ends at the card's right edge: in a cell 300 wide it starts at 14, is 278 wide and stops at
    // 292.
    return {padding + nameInset, padding, width() - 2 * padding - nameInset, QFontMetrics(nameFont()).height()};
}

void BoardOverviewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = nameFont();
    const QRect area = nameRect();
    painter.setFont(font);
    painter.setPen(Palette::primaryText());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(board().name, Qt::ElideRight, area.width()));
}

} // namespace pellor
