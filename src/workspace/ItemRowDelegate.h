#pragma once

#include "ui/RowHeightTransitions.h"

#include <QStyledItemDelegate>

#include <functional>

namespace pellor {

class ItemCardDelegate;

// Paints the rows of the item column without a widget per row: item rows
// through the card delegate (which also makes the one widget of an edited
// card), the loading row, the archived section's header and the space kept
// free for the composer.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // What the rows need to know about the column beyond their own data.
    struct State {
        bool isArchivedSectionCollapsed = true;
        bool isArchivedDropTargeted = false;
        // How far the header's drop look has faded in, 0 to 1.
        qreal archivedDropLevel = 0;
        bool isBoardActive = true;
        int activeItemCount = 0;
    };
    using StateProvider = std::function<State()>;

    // `cards` paints and edits the item rows; it stays owned by its parent.
    ItemRowDelegate(StateProvider state, ItemCardDelegate& cards, QObject* parent = nullptr);
    ~ItemRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether a row `rowWidth` wide has only its likely height (its card's
    // text is not laid out yet); measuring lays it out and tells whether the
    // height changed.
    bool isMeasured(int rowWidth, const QModelIndex& index) const;
    bool measure(int rowWidth, const QModelIndex& index);

    ItemCardDelegate& cards() const { return m_cards; }
    // The space kept below the last row moves to `height` on the composer's spring.
    void moveFooterTo(int height);
    // The part of a row that is the card, in row coordinates.
    static QRect cardRect(const QRect& row, bool isFirst);
    // The archived section's header within its row.
    static QRect archivedHeaderRect(const QRect& row, int activeItemCount);

    static constexpr int horizontalPadding = 20;
    static constexpr int rowSpacing = 12;
    static constexpr int firstRowSpacer = 16;
    static constexpr int loadingRowHeight = 20 + 32;
    static constexpr int archivedHeaderHeight = 38;

signals:
    // The space below the last row moved on its way.
    void footerStepped();

private:
    static bool isItemRow(const QModelIndex& index);
    // 1 for a row that is all there; less while an archived row comes or goes.
    qreal presenceOf(const QModelIndex& index) const;
    static int cardWidth(int rowWidth);
    void paintLoading(QPainter* painter, const QRect& row) const;
    void paintArchivedHeader(QPainter* painter, const QRect& row, int count, const State& state, bool hasFocus) const;

    StateProvider m_state;
    ItemCardDelegate& m_cards;
    mutable RowHeightTransitions m_footer{Motion::spring(0.26, 0.88)};
};

} // namespace pellor
