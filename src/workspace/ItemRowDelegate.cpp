#include "workspace/ItemRowDelegate.h"

#include "text/RenderedText.h"
#include "ui/Palette.h"
#include "workspace/ItemListModel.h"
#include "workspace/ViewMode.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

ItemListModel::RowKind kindOf(const QModelIndex& index)
{
    return static_cast<ItemListModel::RowKind>(index.data(ItemListModel::KindRole).toInt());
}

const Item* itemOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const ItemListModel*>(index.model());
    return model ? &model->row(index.row()).item : nullptr;
}

QString metaLine(const Item& item)
{
    const QDateTime updated = item.updatedAt.toLocalTime();
    const QString when = updated.date() == QDate::currentDate()
        ? QLocale().toString(updated.time(), QLocale::ShortFormat)
        : QLocale().toString(updated.date(), QStringLiteral("d MMM yyyy"));
    QString line = item.author ? *item.author + QStringLiteral("  ·  ") + when : when;
    if (!item.didSync)
        line += QStringLiteral("  ·  ") + QObject::tr("not synced");
    return line;
}

} // namespace

ItemRowDelegate::ItemRowDelegate(StateProvider state, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_state(std::move(state))
    , m_texts(2000)
{
}

ItemRowDelegate::~ItemRowDelegate() = default;

void ItemRowDelegate::setMembers(const QList<BoardUser>& members)
{
    if (m_members == members)
        return;
    m_members = members;
    m_texts.clear();
}

int ItemRowDelegate::textWidth(int rowWidth)
{
    return std::max(rowWidth - 2 * horizontalPadding - 2 * cardPaddingX, 40);
}

QRect ItemRowDelegate::cardRect(const QRect& row, bool isFirst)
{
    return row.adjusted(horizontalPadding, isFirst ? firstRowSpacer : 0, -horizontalPadding, -rowSpacing);
}

RenderedText& ItemRowDelegate::text(const Item& item, int width) const
{
    RenderedText* rendered = m_texts.object(item.id);
    if (!rendered) {
        rendered = new RenderedText;
        rendered->setTheme(RenderedText::paletteTheme());
        m_texts.insert(item.id, rendered);
    }
    rendered->setContent(item.content, m_members);
    rendered->setWidth(width);
    return *rendered;
}

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    switch (kindOf(index)) {
    case ItemListModel::RowKind::item:
    case ItemListModel::RowKind::archivedItem: {
        const Item* item = itemOf(index);
        if (!item)
            return {width, 0};
        const bool isFirst = index.data(ItemListModel::IsFirstRole).toBool();
        const int textHeight = text(*item, textWidth(width)).height();
        return {width, (isFirst ? firstRowSpacer : 0) + 2 * cardPaddingY + textHeight + 6 + metaHeight + rowSpacing};
    }
    case ItemListModel::RowKind::loading:
        return {width, loadingRowHeight};
    case ItemListModel::RowKind::archivedHeader: {
        const bool noActive = m_state().activeItemCount == 0;
        return {width, (noActive ? 16 : 0) + archivedHeaderHeight + rowSpacing};
    }
    case ItemListModel::RowKind::footer:
        return {width, index.data(ItemListModel::NumberRole).toInt()};
    }
    return {width, 0};
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const State state = m_state();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
    case ItemListModel::RowKind::item:
    case ItemListModel::RowKind::archivedItem:
        if (const Item* item = itemOf(index))
            paintCard(painter, option.rect, *item, index.data(ItemListModel::IsFirstRole).toBool(), state);
        break;
    case ItemListModel::RowKind::loading:
        paintLoading(painter, option.rect);
        break;
    case ItemListModel::RowKind::archivedHeader:
        paintArchivedHeader(painter, option.rect, index.data(ItemListModel::NumberRole).toInt(), state);
        break;
    case ItemListModel::RowKind::footer:
        break;
    }
    painter->restore();
}

void ItemRowDelegate::paintCard(QPainter* painter, const QRect& row, const Item& item, bool isFirst,
                                const State& state) const
{
    const QRectF card = QRectF(cardRect(row, isFirst)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = state.hoveredItemId == item.id;
    const bool highlighted = state.highlightedItemId == item.id;
    const QColor tint = viewModeTintColor(viewMode(item.status));

    QColor fill = Palette::itemCardBackground();
    if (hovered)
        fill = Palette::blended(fill, 0.06, Qt::white);
    if (highlighted)
        fill = Palette::blended(fill, 0.18, tint);
    painter->setBrush(fill);
    painter->setPen(QPen(highlighted ? Palette::withAlpha(tint, 0.9) : Palette::hairline(), highlighted ? 1.5 : 1));
    painter->drawRoundedRect(card, 10, 10);

    // A thin status stripe along the leading edge.
    QPainterPath stripe;
    stripe.addRoundedRect(QRectF(card.left() + 5, card.top() + 12, 3, card.height() - 24), 1.5, 1.5);
    painter->fillPath(stripe, Palette::withAlpha(tint, item.archivedAt ? 0.35 : 0.8));

    const int width = textWidth(row.width());
    RenderedText& rendered = text(item, width);
    const QPointF origin(card.left() + cardPaddingX, card.top() + cardPaddingY);
    painter->setOpacity(item.archivedAt ? 0.65 : 1.0);
    rendered.paint(painter, origin, card);
    painter->setOpacity(1.0);

    QFont meta = painter->font();
    meta.setPixelSize(11);
    painter->setFont(meta);
    painter->setPen(Palette::secondaryLabel());
    const QRectF metaRect(origin.x(), origin.y() + rendered.height() + 6, width, metaHeight);
    painter->drawText(metaRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(meta).elidedText(metaLine(item), Qt::ElideRight, width));
}

void ItemRowDelegate::paintLoading(QPainter* painter, const QRect& row) const
{
    QFont font = painter->font();
    font.setPixelSize(13);
    painter->setFont(font);
    const QString label = tr("Loading more…");
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const int total = 16 + 8 + textWidth;
    const QPointF spinner(row.center().x() - total / 2.0 + 8, row.center().y());
    painter->setPen(QPen(Palette::secondaryLabel(), 2, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(QRectF(spinner.x() - 7, spinner.y() - 7, 14, 14), 90 * 16, 270 * 16);
    painter->drawText(QRectF(spinner.x() + 16, row.top(), textWidth + 2, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      label);
}

void ItemRowDelegate::paintArchivedHeader(QPainter* painter, const QRect& row, int count, const State& state) const
{
    const QColor blue = Palette::systemBlue();
    const int top = state.activeItemCount == 0 ? 16 : 0;
    const QRectF header
        = QRectF(row.adjusted(horizontalPadding, top, -horizontalPadding, -rowSpacing)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setBrush(Palette::withAlpha(blue, state.isArchivedDropTargeted ? 0.26 : 0.18));
    painter->setPen(QPen(Palette::withAlpha(blue, state.isArchivedDropTargeted ? 0.6 : 0.45), 1));
    painter->drawRoundedRect(header, 6, 6);
    if (state.isBoardActive && state.isArchivedDropTargeted) {
        QPen dashed(Palette::withAlpha(QColor(0xBF, 0x5A, 0xF2), 0.8), 2);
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
    painter->drawText(QRectF(c.x() + 15, header.top(), header.width() - 50, header.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, tr("Archived (%1)").arg(count));
}

} // namespace pellor
