/*
 * Sizes and paints the rows of the item column by switching on the kind the model gives a row, and
 * hands card rows on to the shared card delegate. Heights and rectangles are two halves of one
 * sum: sizeHint adds the paddings that cardRect and archivedHeaderRect take off again, so a change
 * to one has to reach the other. Two motions feed the heights, the footer's transition and the
 * absence level of archived cards, and painting reads that same level. The column's state is asked
 * for through a callback when needed and is not kept here.
 */
#include "workspace/ItemRowDelegate.h"

#include "cards/ItemCardDelegate.h"
#include "ui/AppStyle.h"
#include "ui/Palette.h"
#include "workspace/ItemListModel.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

// The key of the space below the last row among the row heights on their way.
const QUuid footerKey = QUuid::fromString(QStringLiteral("{666f6f74-6572-6d6f-7469-6f6e00000001}"));

// The model has to answer KindRole for a row: a missing value converts to 0 and would be taken for
// the kind with that number.
ItemListModel::RowKind kindOf(const QModelIndex& index)
{
    return static_cast<ItemListModel::RowKind>(index.data(ItemListModel::KindRole).toInt());
}

} // namespace

ItemRowDelegate::ItemRowDelegate(StateProvider state, ItemCardDelegate& cards, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_state(std::move(state))
    , m_cards(cards)
{
    // A card whose height changes (expanded, edited) asks the list to lay out again.
    connect(&m_cards, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    // Only the step is passed on here. The new footer height is read when the list next asks
    // sizeHint, so a listener has to trigger that layout.
    connect(&m_footer, &RowHeightTransitions::stepped, this, &ItemRowDelegate::footerStepped);
}

// Must use the same key as the footer case of sizeHint, or the list would never see this height.
void ItemRowDelegate::moveFooterTo(int height)
{
    m_footer.moveTo(footerKey, height);
}

ItemRowDelegate::~ItemRowDelegate() = default;

// Turns the card's absence level around, so an absence of 0.3 gives a presence of 0.7. The clamp
// keeps a level outside 0 to 1 from giving a negative height or an opacity out of range.
qreal ItemRowDelegate::presenceOf(const QModelIndex& index) const
{
    if (kindOf(index) != ItemListModel::RowKind::archivedItem)
        return 1.0;
    const QUuid id = index.data(ItemListModel::ItemIdRole).toUuid();
    return std::clamp(1.0 - m_cards.looks().absence().level(id), 0.0, 1.0);
}

bool ItemRowDelegate::isItemRow(const QModelIndex& index)
{
    const ItemListModel::RowKind kind = kindOf(index);
    return kind == ItemListModel::RowKind::item || kind == ItemListModel::RowKind::archivedItem;
}

// Undoes the paddings of sizeHint: a first row 640 wide and 128 high gives a card of 600 by 100 at
// (20, 16).
QRect ItemRowDelegate::cardRect(const QRect& row, bool isFirst)
{
    return row.adjusted(horizontalPadding, isFirst ? firstRowSpacer : 0, -horizontalPadding, -rowSpacing);
}

// A row without a width yet counts as 600, the same fallback as in sizeHint, so the card is 560
// wide; a row of 640 gives 600. Measuring and sizing both go through here and so agree on the
// width the text is laid out for.
int ItemRowDelegate::cardWidth(int rowWidth)
{
    return (rowWidth > 0 ? rowWidth : 600) - 2 * horizontalPadding;
}

// Rows without an item count as measured, since there is no text to lay out for them.
bool ItemRowDelegate::isMeasured(int rowWidth, const QModelIndex& index) const
{
    const Item* item = isItemRow(index) ? m_cards.itemOf(index) : nullptr;
    return !item || m_cards.isMeasured(*item, cardWidth(rowWidth));
}

bool ItemRowDelegate::measure(int rowWidth, const QModelIndex& index)
{
    const Item* item = isItemRow(index) ? m_cards.itemOf(index) : nullptr;
    return item && m_cards.measure(*item, cardWidth(rowWidth));
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    switch (kindOf(index)) {
    case ItemListModel::RowKind::item:
    case ItemListModel::RowKind::archivedItem: {
        // The list asks this of every row at each layout: no option copied, no
        // more than the card's height looked up.
        const bool isFirst = index.data(ItemListModel::IsFirstRole).toBool();
        const Item* item = m_cards.itemOf(index);
        const int cardHeight = item ? m_cards.cardHeight(*item, cardWidth(width)) : 0;
        // A first row with a card of 100 is 16 + 100 + 12 = 128 high, a later one 112. At a
        // presence of 0.5 the first row takes 64.
        const int height = (isFirst ? firstRowSpacer : 0) + cardHeight + rowSpacing;
        // A row coming in or going (the archived section opening or closing) takes part of its room.
        return {width, qRound(height * presenceOf(index))};
    }
    case ItemListModel::RowKind::loading:
        return {width, loadingRowHeight};
    case ItemListModel::RowKind::archivedHeader: {
        // With no active items the header stands at the top of the column and gets 16 more: 16 +
        // 38 + 12 = 66 instead of 50. archivedHeaderRect takes the same amounts off.
        const bool noActive = m_state().activeItemCount == 0;
        return {width, (noActive ? 16 : 0) + archivedHeaderHeight + rowSpacing};
    }
    case ItemListModel::RowKind::footer:
        return {width, m_footer.height(footerKey, index.data(ItemListModel::NumberRole).toInt())};
    }
    // Reached for a kind without a case above; such a row takes no room.
    return {width, 0};
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const State state = m_state();
    // The cases change the clip, opacity, pen and font, which must not leak into the next row
    // painted with this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
    case ItemListModel::RowKind::item:
        m_cards.paint(painter, option, index);
        break;
    case ItemListModel::RowKind::archivedItem: {
        // Coming in, the card moves down from the row's top edge as it fades
        // in; going, it moves back up and fades.
        const qreal presence = presenceOf(index);
        if (presence >= 1.0) {
            m_cards.paint(painter, option, index);
            break;
        }
        // The row has already been shrunk by sizeHint, so dividing by the presence recovers the
        // card's full row height: 30 at 0.25 gives 120. The floor of 0.01 keeps the division from
        // running into zero.
        const int full = option.rect.height() > 0 ? qRound(option.rect.height() / std::max(presence, 0.01)) : 0;
        QStyleOptionViewItem shifted = option;
        // The full-height row shares its bottom edge with the shrunken one; the 1 is there because
        // QRect::bottom() is the last row inside. With the row at 200 and 30 high, the card's row
        // starts at 110, and the clip hides the 90 above.
        shifted.rect = QRect(option.rect.left(), option.rect.bottom() + 1 - full, option.rect.width(), full);
        painter->setClipRect(option.rect);
        painter->setOpacity(presence);
        m_cards.paint(painter, shifted, index);
        break;
    }
    case ItemListModel::RowKind::loading:
        paintLoading(painter, option.rect);
        break;
    case ItemListModel::RowKind::archivedHeader: {
        // The keys reach the header as they reach the cards, and show it the same way.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The ring needs all three: the view has focus, this row is current, and the view says the
        // focus came by keyboard. Without a view in the option there is no ring.
        const bool focused = view && view->hasFocus() && view->currentIndex() == index
            && view->property(ItemCardDelegate::keyboardFocusProperty).toBool();
        paintArchivedHeader(painter, option.rect, index.data(ItemListModel::NumberRole).toInt(), state, focused);
        break;
    }
    case ItemListModel::RowKind::footer:
        break;
    }
    painter->restore();
}

QWidget* ItemRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // A null editor keeps the view from opening one on the other rows, which is why the editor
    // methods below pass on to the cards without checking the kind.
    return isItemRow(index) ? m_cards.createEditor(parent, option, index) : nullptr;
}

void ItemRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    m_cards.setEditorData(editor, index);
}

void ItemRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    m_cards.setModelData(editor, model, index);
}

void ItemRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    m_cards.updateEditorGeometry(editor, option, index);
}

bool ItemRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (isItemRow(index))
        return m_cards.helpEvent(event, view, option, index);
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ItemRowDelegate::paintLoading(QPainter* painter, const QRect& row) const
{
    QFont font = painter->font();
    font.setPixelSize(13);
    painter->setFont(font);
    const QString label = tr("Loading more…");
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const int total = 16 + 8 + textWidth;
    // Spinner and label are centred as one block of a 16 wide spinner, a gap of 8 and the text.
    // With a text of 100 and a centre at 300, the block runs from 238 to 362, the spinner's centre
    // is 246 and the text starts at 262.
    const QPointF spinner(row.center().x() - total / 2.0 + 8, row.center().y());
    painter->setPen(QPen(Palette::secondaryLabel(), 2, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // starts at the top and leaves the upper right quarter open.
    painter->drawArc(QRectF(spinner.x() - 7, spinner.y() - 7, 14, 14), 90 * 16, 270 * 16);
    painter->drawText(QRectF(spinner.x() + 16, row.top(), textWidth + 2, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      label);
}

QRect ItemRowDelegate::archivedHeaderRect(const QRect& row, int activeItemCount)
{
    return row.adjusted(horizontalPadding, activeItemCount == 0 ? 16 : 0, -horizontalPadding, -rowSpacing);
}

void ItemRowDelegate::paintArchivedHeader(QPainter* painter, const QRect& row, int count, const State& state,
                                          bool hasFocus) const
{
    const QColor blue = Palette::systemBlue();
    // The half-pixel inset puts the 1 wide outline on whole pixels instead of smearing it over
    // two.
    const QRectF header = QRectF(archivedHeaderRect(row, state.activeItemCount)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hasFocus)
        AppStyle::paintFocusRing(painter, header, 6);
    // The drop look fades in and out with the drag over the header.
    const qreal targeted = std::clamp(state.archivedDropLevel, 0.0, 1.0);
    // Fill and outline blend with the level: halfway, at 0.5, the fill's alpha is 0.22 and the
    // outline's 0.525.
    painter->setBrush(Palette::withAlpha(blue, 0.18 + (0.26 - 0.18) * targeted));
    painter->setPen(QPen(Palette::withAlpha(blue, 0.45 + (0.6 - 0.45) * targeted), 1));
    painter->drawRoundedRect(header, 6, 6);
    if (state.isBoardActive && targeted > 0) {
        QPen dashed(Palette::withAlpha(QColor(0xBF, 0x5A, 0xF2), 0.8 * targeted), 2);
        // Dash lengths count in pen widths, so at a width of 2 this is 6 on and 3 off.
        dashed.setDashPattern({3.0, 1.5});
        painter->setPen(dashed);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(header.adjusted(1, 1, -1, -1), 6, 6);
    }

    // The chevron points right while collapsed and down while open.
    const QPointF c(header.left() + 14 + 5, header.center().y());
    QPainterPath chevron;
    if (state.isArchivedSectionCollapsed) {
        chevron.moveTo(c.x() - 2, c.y() - 4.5);
        chevron.lineTo(c.x() + 2.5, c.y());
        chevron.lineTo(c.x() - 2, c.y() + 4.5);
    } else {
        chevron.moveTo(c.x() - 4.5, c.y() - 2);
        chevron.lineTo(c.x(), c.y() + 2.5);
        chevron.lineTo(c.x() + 4.5, c.y() - 2);
    }
    painter->setPen(QPen(blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevron);

    QFont font = painter->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    // The label keeps the chevron's blue pen. It starts 34 from the header's left edge, and the
    // width less 50 leaves 16 free on the right.
    painter->drawText(QRectF(c.x() + 15, header.top(), header.width() - 50, header.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, tr("Archived (%1)").arg(count));
}

} // namespace pellor
