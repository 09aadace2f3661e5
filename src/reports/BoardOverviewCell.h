#pragma once

#include "model/Board.h"

#include <QWidget>

namespace pellor {

class BoardOverviewCard;

// A board's place in the overview's grid: its name on one line, cut short
// when too long, above its card.
class BoardOverviewCell : public QWidget {
    Q_OBJECT

public:
    explicit BoardOverviewCell(const Board& board, QWidget* parent = nullptr);

    void setBoard(const Board& board);
    const Board& board() const;
    BoardOverviewCard* card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect nameRect() const;

    BoardOverviewCard* m_card;
};

} // namespace pellor
