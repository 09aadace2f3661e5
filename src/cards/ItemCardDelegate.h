#pragma once

#include "cards/ItemCardLooks.h"
#include "cards/ItemCardTextCache.h"
#include "model/Item.h"
#include "text/MentionRange.h"

#include <QHash>
#include <QMargins>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace pellor {

class AppNotifications;
class ItemCardViewModel;

// Paints item cards and hit-tests their parts without a widget per card:
// the text in its status tint (cut at 92 points until expanded), hover and
// highlight, the assignee button, the merge highlight and the AI working
// shimmer. Only the edited card (an inline editor) and a card with an AI
// proposal get a widget, as the row's persistent editor.
class ItemCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // How the delegate finds a row's item and the card's place in its row.
    struct Access {
        std::function<const Item*(const QModelIndex&)> item;
        std::function<QRect(const QRect& row, const QModelIndex&)> cardRect;
    };

    enum class Part { none, card, assigneeButton, link, mention };
    enum class EditorKind { none, inlineEditor, proposal };

    ItemCardDelegate(ItemCardViewModel& cards, Access access, QObject* parent = nullptr);
    ~ItemCardDelegate() override;

    ItemCardViewModel& cards() const { return m_cards; }
    // The item a row of the list shows, if any.
    const Item* itemOf(const QModelIndex& index) const { return m_access.item(index); }
    ItemCardTextCache& textCache() { return m_texts; }
    // Where the cards' looks and heights stand on their way.
    ItemCardLooks& looks() { return m_looks; }
    // True when the members changed, and with them every card's height.
    bool setMembers(const QList<BoardUser>& members) { return m_texts.setMembers(members); }
    // Ctrl+S reaches the inline editor through the app's notifications.
    void setNotifications(AppNotifications* notifications) { m_notifications = notifications; }

    // The card's height at `cardWidth`, where it stands while it grows or
    // shrinks. It lays no text out: a text not laid out yet for the item's
    // content and this width gives its likely height until `measure` lays it
    // out, so a list can ask every row's height at once and measure only the
    // rows in sight.
    int cardHeight(const Item& item, int cardWidth) const;
    // The card's state changed: it grows or shrinks to the height that state
    // takes, from the height it shows now.
    void moveCardHeight(const Item& item);
    bool isMeasured(const Item& item, int cardWidth) const;
    // Lays the card's text out, which also tells the cards how tall the
    // whole text is (that decides whether it is cut); true when the card's
    // height is not the one it gave before.
    bool measure(const Item& item, int cardWidth);
    void paintCard(QPainter* painter, const QRectF& card, const Item& item, bool hasFocus) const;
    // What lies under `point`; a link's address or a mention goes to the pointer given.
    Part hitTest(const QRect& card, const Item& item, const QPoint& point, QUrl* link = nullptr,
                 MentionRange* mention = nullptr) const;
    // Where a mention of the card's text stands, in the coordinates of `card`.
    QRectF mentionRect(const QRect& card, const Item& item, const MentionRange& mention) const;
    static QRectF assigneeButtonRect(const QRectF& card);
    // The 60 × 24 pill a dragged card shows under the pointer.
    static QPixmap dragPreview(const Item& item, qreal devicePixelRatio);
    // Which widget, if any, the card needs now.
    EditorKind editorKind(const Item& item) const;
    static EditorKind editorKind(bool isEditing, const ItemCardState& card);
    // The phase of the working shimmer: 0 up to 1, once every 1.2 s.
    static qreal shimmerPhase(qint64 milliseconds);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static constexpr int paddingX = 16;
    static constexpr int paddingY = 12;
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal assigneeSize = 19.2;
    static constexpr int proposalMinimumHeight = 150;
    // Between a card's edge and its inline editor.
    static constexpr QMargins inlineEditorInset{12, 8, 12, 8};
    // A view property: true while the current card was reached with the keyboard.
    static constexpr const char* keyboardFocusProperty = "pellorCardKeyboardFocus";

signals:
    void linkActivated(const QUrl& url);
    // The inline editor of the card grew or shrank (its mention row coming or going).
    void editorResized(const QUuid& itemId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintAssignee(QPainter* painter, const QRectF& card, const Item& item) const;
    void paintMergeHighlight(QPainter* painter, const QRectF& card, qreal level) const;
    void paintWorking(QPainter* painter, const QRectF& card) const;
    // The text's height as laid out, else the likely one.
    int textHeight(const Item& item, int cardWidth) const;
    static int textWidth(int cardWidth);
    // The height the card's state takes, at rest.
    int targetCardHeight(const Item& item, int cardWidth) const;
    static QPointF textOrigin(const QRect& card);

    ItemCardViewModel& m_cards;
    Access m_access;
    mutable ItemCardTextCache m_texts;
    mutable QHash<QUuid, int> m_editorHeights;
    mutable ItemCardLooks m_looks;
    mutable int m_lastCardWidth = -1;
    AppNotifications* m_notifications = nullptr;
};

} // namespace pellor
