/*
 * Shows the emoji catalogue as a grid under a search field. Text changes in the field refill the
 * grid, and a click or Return ends in pick(), which emits the chosen emoji. The keyboard focus can
 * stay in the search field throughout, because its event filter passes the arrow keys on to the
 * grid.
 */
#include "text/EmojiPalette.h"

#include "text/EmojiCatalog.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace pellor {

namespace {

constexpr int cell = 36;
constexpr int columns = 8;

} // namespace

EmojiPalette::EmojiPalette(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search emoji"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    layout->addWidget(m_search);

    m_grid = new QListWidget(this);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setGridSize(QSize(cell, cell));
    m_grid->setUniformItemSizes(true);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 8 columns of 36 plus 16 spare make 304 pixels across; 6 rows make 216 down.
    m_grid->setFixedSize(columns * cell + 16, 6 * cell);
    m_grid->setMouseTracking(true);
    QFont emojiFont = m_grid->font();
    emojiFont.setPointSize(18);
    m_grid->setFont(emojiFont);
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, Palette::hoverFill());
    m_grid->setPalette(palette);
    layout->addWidget(m_grid);

    connect(m_search, &QLineEdit::textChanged, this, &EmojiPalette::fill);
    connect(m_grid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(m_grid->row(item)); });
    // The field starts empty and has sent no textChanged yet, so the first fill is made by hand.
    fill(QString());
}

void EmojiPalette::setQuery(const QString& query)
{
    // Refills the grid through textChanged, which Qt sends only when the text differs from what
    // the field holds.
    m_search->setText(query);
}

void EmojiPalette::fill(const QString& query)
{
    // clear() deletes the old items, which the grid owns; item pointers from an earlier fill are
    // invalid after this.
    m_grid->clear();
    for (const EmojiCatalog::Emoji& emoji : EmojiCatalog::search(query)) {
        auto* item = new QListWidgetItem(emoji.character, m_grid);
        item->setToolTip(emoji.name);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(cell, cell));
    }
    // The first match becomes the current row, so Return picks it without an arrow key.
    if (m_grid->count() > 0)
        m_grid->setCurrentRow(0);
}

QStringList EmojiPalette::shownEmoji() const
{
    QStringList shown;
    for (int row = 0; row < m_grid->count(); ++row)
        shown.append(m_grid->item(row)->text());
    return shown;
}

void EmojiPalette::pick(int row)
{
    if (row < 0 || row >= m_grid->count())
        return;
    emit emojiPicked(m_grid->item(row)->text());
}

bool EmojiPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // currentRow() is -1 when no row is current, which becomes 0 here; with an empty grid
            // pick() then refuses row 0.
            pick(std::max(0, m_grid->currentRow()));
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right) {
            // Delivered at once to the grid, which moves its current row. Returning true keeps the
            // field from moving its text cursor as well.
            QCoreApplication::sendEvent(m_grid, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pellor
