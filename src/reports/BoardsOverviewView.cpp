#include "reports/BoardsOverviewView.h"

#include "reports/BoardOverviewCell.h"
#include "reports/BoardsOverviewSummary.h"
#include "reports/BoardsOverviewViewModel.h"
#include "reports/ReportFonts.h"
#include "reports/ReportWidgets.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pellor {

namespace {


QWidget* makeEmptyState()
{
    auto* empty = new QWidget;
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("board"), QSize(40, 40), Palette::secondaryLabel(), empty->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(8);
    QLabel* title = ReportWidgets::label(QStringLiteral("No Boards Yet"), ReportFonts::sized(17, QFont::DemiBold), Palette::primaryText());
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* description = ReportWidgets::label(QStringLiteral("Create or join a board to track progress."), ReportFonts::sized(13),
                                Palette::secondaryLabel());
    description->setAlignment(Qt::AlignCenter);
    layout->addWidget(description);
    layout->addStretch();
    return empty;
}

} // namespace

BoardsOverviewView::BoardsOverviewView(BoardViewModel& boards, LocalStore& localStore, ModelContext& context,
                                       QWidget* parent)
    : QWidget(parent)
    , m_model(new BoardsOverviewViewModel(boards, localStore, context, this))
    , m_stack(new QStackedLayout(this))
    , m_emptyState(makeEmptyState())
    , m_content(new QWidget)
    , m_summary(new BoardsOverviewSummary)
{
    auto* gridHost = new QWidget;
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 4, 12, 4);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(24);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    for (int column = 0; column < columnCount; ++column) {
        m_grid->setColumnMinimumWidth(column, minimumColumnWidth);
        m_grid->setColumnStretch(column, 1);
    }
    gridHost->setLayout(m_grid);
    gridHost->setMaximumWidth(columnCount * maximumColumnWidth + (columnCount - 1) * 24 + 12);
    auto* centring = new QWidget;
    auto* centringLayout = new QHBoxLayout(centring);
    centringLayout->setContentsMargins(0, 0, 0, 0);
    centringLayout->addWidget(gridHost);

    // Where three columns at their least do not fit (the window at its
    // least size), the grid scrolls sideways too, in the same view as it
    // scrolls down: both scroll bars stay in sight, under the title and the
    // totals, and the one view takes the keys for both.
    m_gridScroll = ReportWidgets::verticalScrollArea(centring);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(24, 24 + 30, 24, 24);
    contentLayout->setSpacing(20);
    QLabel* title = ReportWidgets::label(QStringLiteral("Boards Overview"), ReportFonts::title(), Palette::primaryText());
    title->setAlignment(Qt::AlignHCenter);
    contentLayout->addWidget(title);
    contentLayout->addWidget(m_summary);
    contentLayout->addWidget(m_gridScroll, 1);

    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_content);

    connect(m_model, &BoardsOverviewViewModel::changed, this, &BoardsOverviewView::showBoards);
    showBoards();
}

void BoardsOverviewView::takeFocus()
{
    // The grid takes the keys that scroll it; an empty overview has none to
    // take, and holds the focus so it stays where the user is.
    if (showsEmptyState())
        setFocus(Qt::OtherFocusReason);
    else
        m_gridScroll->setFocus(Qt::OtherFocusReason);
}

bool BoardsOverviewView::showsEmptyState() const
{
    return m_stack->currentWidget() == m_emptyState;
}

void BoardsOverviewView::showBoards()
{
    const QList<Board> ordered = m_model->orderedBoards();
    // The overview holds the focus it has while its page changes, so none
    // goes round the window as the page it was on hides.
    const bool focusHere = hasFocus() || isAncestorOf(QApplication::focusWidget());
    if (focusHere)
        setFocus(Qt::OtherFocusReason);
    m_stack->setCurrentWidget(ordered.isEmpty() ? m_emptyState : m_content);
    if (focusHere)
        takeFocus();

    OverallBoardProgress totals;
    for (const Board& board : ordered)
        totals += board.progress();
    m_summary->setSummary(ordered.size(), totals);

    // Cells are kept by board, so a change moves and refreshes them instead of building the grid anew.
    for (BoardOverviewCell* cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    QHash<QUuid, BoardOverviewCell*> kept;
    m_cells.clear();
    for (const Board& board : ordered) {
        BoardOverviewCell* cell = m_cellsById.take(board.id);
        if (cell)
            cell->setBoard(board);
        else
            cell = new BoardOverviewCell(board);
        kept.insert(board.id, cell);
        m_grid->addWidget(cell, int(m_cells.size()) / columnCount, int(m_cells.size()) % columnCount, Qt::AlignTop);
        m_cells.append(cell);
    }
    qDeleteAll(m_cellsById);
    m_cellsById = kept;
}

void BoardsOverviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_fetchStarted)
        return;
    m_fetchStarted = true;
    m_model->fetchMissingMembers();
}

void BoardsOverviewView::keyPressEvent(QKeyEvent* event)
{
    // The grid's scroll area passes Home and End on to here: they go to the
    // first and the last row, and leave the sideways scroll where it is.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        m_gridScroll->verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                                      : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BoardsOverviewView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor
