#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QUuid>
#include <QWidget>

class QGridLayout;
class QScrollArea;
class QStackedLayout;

namespace pellor {

class BoardOverviewCell;
class BoardViewModel;
class BoardsOverviewSummary;
class BoardsOverviewViewModel;
class LocalStore;
class ModelContext;

// All active boards at once, over the main window's board area: a title,
// the totals, and a card per board in the sidebar's order. Made afresh for
// each showing; showing it starts the fetch of missing member lists.
class BoardsOverviewView : public QWidget {
    Q_OBJECT

public:
    BoardsOverviewView(BoardViewModel& boards, LocalStore& localStore, ModelContext& context,
                       QWidget* parent = nullptr);

    BoardsOverviewViewModel& model() const { return *m_model; }
    BoardsOverviewSummary* summary() const { return m_summary; }
    // The cells in display order.
    QList<BoardOverviewCell*> cells() const { return m_cells; }
    bool showsEmptyState() const;
    // Hands the focus to the overview: what the keys scroll.
    void takeFocus();
    QScrollArea* gridScroll() const { return m_gridScroll; }

    static constexpr int columnCount = 3;
    static constexpr int minimumColumnWidth = 220;
    static constexpr int maximumColumnWidth = 280;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showBoards();

    BoardsOverviewViewModel* m_model;
    QStackedLayout* m_stack;
    QWidget* m_emptyState;
    QWidget* m_content;
    QScrollArea* m_gridScroll = nullptr;
    BoardsOverviewSummary* m_summary;
    QGridLayout* m_grid;
    QList<BoardOverviewCell*> m_cells;
    QHash<QUuid, BoardOverviewCell*> m_cellsById;
    bool m_fetchStarted = false;
};

} // namespace pellor
