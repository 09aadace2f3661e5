/*
 * Shows either the current or the archived boards as a list and turns a chosen row into a board
 * selection. Changes to the boards, the selection or the sidebar mode all lead to showBoards,
 * which rebuilds the list from the view models. Each row carries its board's id, from which
 * selectRow looks the board up again. m_filling separates the two directions, so that a rebuild is
 * not mistaken for the user's choice.
 */
#include "app/BoardListPlaceholder.h"

#include "app/ContentViewModel.h"
#include "app/IconButton.h"
#include "boards/BoardViewModel.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace pellor {

BoardListPlaceholder::BoardListPlaceholder(BoardViewModel& boards, ContentViewModel& content, ModelContext& context,
                                           QWidget* parent)
    : QWidget(parent)
    , m_boards(boards)
    , m_content(content)
    , m_context(context)
    , m_title(new QLabel(this))
    , m_list(new QListWidget(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    // The HexArgb form keeps the colour's alpha, which the default form of name() would drop from
    // the style sheet.
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::labelText().name(QColor::HexArgb)));
    auto* hide = new IconButton(QStringLiteral("sidebar"), tr("Hide sidebar"), this, 16);
    connect(hide, &QAbstractButton::clicked, this, [this] { m_content.toggleSidebar(); });

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item { padding: 6px 8px; border-radius: 6px; }"
                                         "QListWidget::item:selected { background: %1; color: %2; }"
                                         "QListWidget::item:hover:!selected { background: %3; }")
                              .arg(Palette::accentFill().name(QColor::HexArgb), Palette::primaryText().name(),
                                   Palette::hoverFill().name(QColor::HexArgb)));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 6, 4);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(hide);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_list);

    connect(m_list, &QListWidget::currentRowChanged, this, &BoardListPlaceholder::selectRow);
    connect(&m_boards, &BoardViewModel::displayedBoardsChanged, this, &BoardListPlaceholder::showBoards);
    connect(&m_boards, &BoardViewModel::archivedBoardsChanged, this, &BoardListPlaceholder::showBoards);
    connect(&m_boards, &BoardViewModel::selectedBoardChanged, this, &BoardListPlaceholder::showBoards);
    connect(&m_content, &ContentViewModel::sidebarModeChanged, this, &BoardListPlaceholder::showBoards);
    showBoards();
}

void BoardListPlaceholder::showBoards()
{
    const bool archived = m_content.sidebarMode() == SidebarMode::archived;
    m_title->setText(archived ? tr("Archived Boards") : tr("Boards"));
    const QList<Board>& boards = archived ? m_boards.archivedBoards() : m_boards.displayedBoards();
    // Clearing the list and setting its row can both emit currentRowChanged; the flag makes
    // selectRow ignore that, or a rebuild could select another board.
    m_filling = true;
    m_list->clear();
    // Stays -1, meaning no row, when the selected board is not in the list shown, as when it
    // belongs to the other mode.
    int selectedRow = -1;
    for (const Board& board : boards) {
        // Item text is never read as markup.
        auto* row = new QListWidgetItem(board.name, m_list);
        row->setData(Qt::UserRole, board.id);
        row->setToolTip(board.name.toHtmlEscaped());
        // The row was appended just above, so its index is the count less one: for the second
        // board, 2 - 1 = 1.
        if (board.id == m_boards.selectedBoard().id)
            selectedRow = m_list->count() - 1;
    }
    m_list->setCurrentRow(selectedRow);
    m_filling = false;
}

void BoardListPlaceholder::selectRow(int row)
{
    // Row -1 arrives when the list loses its current row, and there is no item to read then.
    if (m_filling || row < 0)
        return;
    const QUuid id = m_list->item(row)->data(Qt::UserRole).toUuid();
    if (id == m_boards.selectedBoard().id)
        return;
    // The id may no longer name a board the view model knows; the click then selects nothing.
    if (const auto board = m_boards.board(id))
        m_boards.selectBoard(*board, m_context);
}

void BoardListPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground());
}

} // namespace pellor
