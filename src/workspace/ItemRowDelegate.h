#pragma once

#include "model/BoardUser.h"

#include <QCache>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellor {

class RenderedText;
struct Item;

// Paints the rows of the item column without a widget per row: each item as
// a card with its rendered text (laid out once per item and width, and
// shared by paint and sizeHint), the loading row, the archived section's
// header and the space kept free for the composer.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // What the rows need to know about the column beyond their own data.
    struct State {
        std::optional<QUuid> hoveredItemId;
        std::optional<QUuid> highlightedItemId;
        bool isArchivedSectionCollapsed = true;
        bool isArchivedDropTargeted = false;
        bool isBoardActive = true;
        int activeItemCount = 0;
    };
    using StateProvider = std::function<State()>;

    explicit ItemRowDelegate(StateProvider state, QObject* parent = nullptr);
    ~ItemRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Members shown as mentions; changing them lays every text out again.
    void setMembers(const QList<BoardUser>& members);
    // The part of a row that is the card (or the header), in row coordinates.
    static QRect cardRect(const QRect& row, bool isFirst);

    static constexpr int horizontalPadding = 20;
    static constexpr int rowSpacing = 12;
    static constexpr int firstRowSpacer = 16;
    static constexpr int cardPaddingX = 14;
    static constexpr int cardPaddingY = 12;
    static constexpr int metaHeight = 18;
    static constexpr int loadingRowHeight = 20 + 32;
    static constexpr int archivedHeaderHeight = 38;

private:
    RenderedText& text(const Item& item, int width) const;
    void paintCard(QPainter* painter, const QRect& row, const Item& item, bool isFirst, const State& state) const;
    void paintLoading(QPainter* painter, const QRect& row) const;
    void paintArchivedHeader(QPainter* painter, const QRect& row, int count, const State& state) const;
    static int textWidth(int rowWidth);

    StateProvider m_state;
    QList<BoardUser> m_members;
    mutable QCache<QUuid, RenderedText> m_texts;
};

} // namespace pellor
