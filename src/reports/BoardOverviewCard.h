#pragma once

#include "model/Board.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace pellor {

class BoardOverviewLegend;
class BoardOverviewStatusBar;

// One board in the overview: its item count and share done, its status bar
// and its three counts, outlined in a colour that warms from red to purple
// as the board gets done.
class BoardOverviewCard : public QWidget {
    Q_OBJECT

public:
    explicit BoardOverviewCard(const Board& board, QWidget* parent = nullptr);

    void setBoard(const Board& board);
    const Board& board() const { return m_board; }
    QString itemCountText() const;
    QString percentText() const;

    // Red below a quarter done (or with no items), orange below a half, a
    // yellow green below three quarters, green below all, purple when all
    // are done; always at 75 % opacity.
    static QColor accentColor(const OverallBoardProgress& progress);
    // "0 items", "1 item", "7 items".
    static QString itemCountText(qint64 total);

    static constexpr const char* percentToolTip = "Percent of items marked done";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Board m_board;
    OverallBoardProgress m_progress;
    QLabel* m_count;
    QLabel* m_percent;
    BoardOverviewStatusBar* m_bar;
    BoardOverviewLegend* m_legend;
};

} // namespace pellor
