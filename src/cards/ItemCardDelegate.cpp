/*
 * Paints the cards of a list, works out their heights, tells which part of a card a point hits and
 * creates the editor or proposal widget laid over a card. Items come through m_access, their state
 * from the view model, laid-out text from m_texts and the progress of animated looks from m_looks.
 * A height starts in targetCardHeight, passes through the moving heights in cardHeight and reaches
 * the view by sizeHint. Painting, hit testing and measuring have to agree on paddings and text
 * width, or clicks miss what is drawn.
 */
#include "cards/ItemCardDelegate.h"

#include "account/AvatarLoader.h"
#include "cards/ItemCardAIOverlay.h"
#include "cards/ItemCardRules.h"
#include "cards/ItemCardViewModel.h"
#include "cards/MemberAvatar.h"
#include "cards/MemberLabels.h"
#include "text/EditorView.h"
#include "text/RenderedText.h"
#include "ui/AppStyle.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/StatusColors.h"
#include "ui/ToolTipText.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace pellor {

namespace {

// Carries the item's id on an inline editor: createEditor writes it, and eventFilter, which is
// handed only the widget, reads it back.
constexpr const char* itemIdProperty = "pellorItemId";

QPainterPath roundedCard(const QRectF& card)
{
    QPainterPath path;
    path.addRoundedRect(card, ItemCardDelegate::cornerRadius, ItemCardDelegate::cornerRadius);
    return path;
}

// The card's outline, `width` wide just inside `bounds`, as the ring between
// two rounded rectangles: the shape a pen of that width draws along the
// card's edge, filled for a fraction of what stroking it costs.
QPainterPath outlineRing(const QRectF& bounds, qreal width)
{
    // With a width of 1 the outer radius is cornerRadius + 0.5 and the inner one cornerRadius -
    // 0.5, so the middle of the ring keeps the card's own radius.
    const qreal outerRadius = ItemCardDelegate::cornerRadius + width / 2;
    QPainterPath ring;
    // The area inside both rectangles counts twice and so stays empty. A winding fill would paint
    // the whole card, as both outlines run the same way.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(bounds, outerRadius, outerRadius);
    const qreal innerRadius = std::max(outerRadius - width, 0.0);
    ring.addRoundedRect(bounds.adjusted(width, width, -width, -width), innerRadius, innerRadius);
    return ring;
}

} // namespace

// The view model is held by reference and must outlive the delegate and the editors it creates,
// whose handlers use it too.
ItemCardDelegate::ItemCardDelegate(ItemCardViewModel& cards, Access access, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_cards(cards)
    , m_access(std::move(access))
{
    // A loaded avatar repaints the cards that wait for it.
    connect(&AvatarLoader::shared(), &AvatarLoader::finished, this, [this] {
        if (auto* view = qobject_cast<QAbstractItemView*>(this->parent()))
            view->viewport()->update();
    });
}

ItemCardDelegate::~ItemCardDelegate() = default;

// The place within a 1200 ms cycle, from 0 to just below 1: 3000 ms leaves 600, which gives 0.5.
qreal ItemCardDelegate::shimmerPhase(qint64 milliseconds)
{
    return qreal(milliseconds % 1200) / 1200.0;
}

ItemCardDelegate::EditorKind ItemCardDelegate::editorKind(const Item& item) const
{
    return editorKind(m_cards.isEditing(item), m_cards.state(item.id));
}

// An open editor wins over a waiting proposal, so a card that has both shows the editor.
ItemCardDelegate::EditorKind ItemCardDelegate::editorKind(bool isEditing, const ItemCardState& card)
{
    if (isEditing)
        return EditorKind::inlineEditor;
    if (card.magicState.result)
        return EditorKind::proposal;
    return EditorKind::none;
}

// The floor of 40 keeps a positive layout width on very narrow cards. paintCard, hitTest and
// mentionRect repeat this sum and must change with it, or they would ask for the text at another
// width than the one measured.
int ItemCardDelegate::textWidth(int cardWidth)
{
    return std::max(cardWidth - 2 * paddingX, 40);
}

// Prefers the measured height and hands it to the view model on the way, although the method is
// const. Before the text has been measured it returns an estimate, which is not handed on.
int ItemCardDelegate::textHeight(const Item& item, int cardWidth) const
{
    const int width = textWidth(cardWidth);
    if (const std::optional<int> height = m_texts.measuredHeight(item, width)) {
        m_cards.setContentHeight(item.id, *height);
        return *height;
    }
    return m_texts.likelyHeight(item, width);
}

// An inline editor counts as measured because its card takes its height from m_editorHeights, not
// from the text.
bool ItemCardDelegate::isMeasured(const Item& item, int cardWidth) const
{
    return editorKind(item) == EditorKind::inlineEditor || m_texts.measuredHeight(item, textWidth(cardWidth));
}

// Asks for the text at this width for the effect of the request, dropping the result, and compares
// the card's height before and after. True means the row's height is no longer the one given out
// before.
bool ItemCardDelegate::measure(const Item& item, int cardWidth)
{
    const int before = cardHeight(item, cardWidth);
    m_texts.text(item, textWidth(cardWidth));
    return cardHeight(item, cardWidth) != before;
}

// The height the card is to come to rest at; cardHeight turns it into the height for the moment.
int ItemCardDelegate::targetCardHeight(const Item& item, int cardWidth) const
{
    // Asked of every row at each layout of the list: the card's state is
    // looked up once.
    const int text = textHeight(item, cardWidth);
    // Fetched after textHeight, which may have just written the content height into the view
    // model.
    const ItemCardState& card = m_cards.state(item.id);
    const bool editing = m_cards.isEditing(item);
    // A likely height is cut as the text it stands for would be.
    const bool truncated = ItemCardRules::isContentTruncated(text, card.isExpanded, editing);
    switch (editorKind(editing, card)) {
    case EditorKind::inlineEditor:
        // 150 stands in until createEditor has stored the editor's own size hint, which makes such
        // a card 166 high at first.
        return m_editorHeights.value(item.id, 150) + 16;
    case EditorKind::proposal: {
        const int shown = card.isExpanded || text <= ItemCardRules::collapseThreshold
            ? text
            : int(ItemCardRules::collapsedHeight);
        // The overlay's buttons and margins share the card with the text, so even a one-line
        // proposal gets the minimum height.
        return std::max(shown + 2 * paddingY, proposalMinimumHeight);
    }
    case EditorKind::none:
        break;
    }
    const int shown = truncated ? int(ItemCardRules::collapsedHeight) : text;
    return shown + 2 * paddingY;
}

int ItemCardDelegate::cardHeight(const Item& item, int cardWidth) const
{
    // Remembered for moveCardHeight and updateEditorGeometry, which are not told the width the
    // cards were measured at.
    m_lastCardWidth = cardWidth;
    return m_looks.heights().height(item.id, targetCardHeight(item, cardWidth));
}

// Sends the card's height towards a freshly computed target. Until cardHeight has run once there
// is no width to measure with, and the call does nothing.
void ItemCardDelegate::moveCardHeight(const Item& item)
{
    if (m_lastCardWidth > 0)
        m_looks.heights().moveTo(item.id, targetCardHeight(item, m_lastCardWidth));
}

QSize ItemCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Item* item = m_access.item(index);
    // 600 stands in while the option carries no width yet, so the text can still be measured.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    // A row without an item takes no height, and paint draws nothing for it.
    if (!item)
        return {width, 0};
    return {width, cardHeight(*item, width)};
}

// Sits in the top right corner, 6 in from both edges: on a card that ends at x = 300 the button
// ends at 294. Painting and hit testing share it, so the clickable area follows the drawn one.
QRectF ItemCardDelegate::assigneeButtonRect(const QRectF& card)
{
    return QRectF(card.right() - 6 - assigneeSize, card.top() + 6, assigneeSize, assigneeSize);
}

void ItemCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Item* item = m_access.item(index);
    if (!item)
        return;
    // The row's rectangle is not always the card's; m_access says where in the row the card lies.
    const QRect card = m_access.cardRect(option.rect, index);
    // Without an item view as the widget this is null, and the card is painted unfocused.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The focus ring shows only while the user moves through the cards with keys.
    const bool focused = view && view->hasFocus() && view->currentIndex() == index
        && view->property(keyboardFocusProperty).toBool();
    paintCard(painter, QRectF(card), *item, focused);
}

// Draws from back to front: shadow, card, text and assignee, the working veil, a leaving proposal,
// border, focus ring and merge highlight. The order matters, since the veil has to dim the text
// and the border has to stay visible above every fill.
void ItemCardDelegate::paintCard(QPainter* painter, const QRectF& bounds, const Item& item, bool hasFocus) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ItemCardState& state = m_cards.state(item.id);
    const QColor tint = StatusColors::forStatus(item.status);
    // Each look stands where its fade has come to.
    const qreal highlight = std::clamp(m_looks.highlight(item.id), 0.0, 1.0);
    const bool hovering = state.isHovering;
    const QRectF card = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = roundedCard(card);

    // The tinted shadow of a highlighted card, in a few soft layers; its
    // colour, radius and offset grow from nothing as the highlight comes in.
    if (highlight > 0) {
        painter->setPen(Qt::NoPen);
        // Largest layer first. At full highlight the outermost reaches 8 beyond the card on each
        // side and the innermost 2, all moved down by 6. Each has an alpha of 0.06, so where all
        // four overlap they add up to about 0.22 and the shadow thins out outwards.
        for (int layer = 4; layer >= 1; --layer) {
            const qreal spread = layer * 4.0 * highlight;
            painter->setBrush(Palette::withAlpha(tint, 0.3 / 5.0 * highlight));
            painter->drawRoundedRect(
                card.translated(0, 6 * highlight).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                cornerRadius + spread / 2, cornerRadius + spread / 2);
        }
    }

    painter->fillPath(shape, Palette::itemCardBackground());
    if (highlight > 0)
        painter->fillPath(shape, Palette::withAlpha(tint, 0.12 * highlight));

    const bool editing = m_cards.isEditing(item);
    // An inline editor shows the text itself, so neither the text nor the assignee button is
    // painted beneath it.
    if (!editing) {
        const int width = std::max(int(bounds.width()) - 2 * paddingX, 40);
        RenderedText& text = m_texts.text(item, width);
        const QPointF origin(bounds.left() + paddingX, bounds.top() + paddingY);
        // As much of the text as the card's height shows now: cut at 92 points
        // at rest, more and more of it while the card opens, less while it closes.
        const qreal room = std::max(bounds.height() - 2 * paddingY, 0.0);
        const qreal clipHeight = std::min(room, qreal(text.height()));
        painter->save();
        // Within whatever the row clips and fades: a row on its way shows only its share.
        painter->setClipRect(QRectF(origin.x() - 2, origin.y(), width + 4, clipHeight), Qt::IntersectClip);
        // Multiplied with the opacity already set, so a row that is fading keeps its fade: at 0.5
        // an archived text is drawn at 0.325.
        if (item.archivedAt)
            painter->setOpacity(painter->opacity() * 0.65);
        text.paint(painter, origin, QRectF(origin, QSizeF(width, clipHeight)));
        painter->restore();
        // The line that says there is more below; it fades as the text opens.
        const qreal cut = ItemCardRules::isExpandable(state.contentHeight, false)
            ? 1.0 - std::clamp(m_looks.expansion(item.id), 0.0, 1.0)
            : 0.0;
        if (cut > 0) {
            // 38 wide about the card's centre and 1 high, with its middle 10 below the end of the
            // text area, inside the bottom padding.
            const QRectF capsule(bounds.center().x() - 19, bounds.bottom() - paddingY + 10 - 0.5, 38, 1);
            painter->setPen(QPen(Palette::withAlpha(tint, 0.7 * cut), 0.6));
            painter->setBrush(Palette::withAlpha(tint, cut));
            painter->drawRoundedRect(capsule, 0.5, 0.5);
        }
        paintAssignee(painter, card, item);
    }

    const qreal working = std::clamp(m_looks.working(item.id), 0.0, 1.0);
    if (working > 0) {
        painter->save();
        painter->setOpacity(painter->opacity() * working);
        paintWorking(painter, card);
        painter->restore();
    }
    // A picture of a proposal on its way out. It is drawn at its own size, so the clip keeps it
    // within the card's current height and round corners.
    if (const QPixmap* leaving = m_looks.leavingProposal(item.id)) {
        painter->save();
        painter->setClipPath(roundedCard(card), Qt::IntersectClip);
        painter->setOpacity(painter->opacity() * std::clamp(m_looks.leavingProposalLevel(item.id), 0.0, 1.0));
        painter->drawPixmap(bounds.topLeft(), *leaving);
        painter->restore();
    }

    // Hovering gives the full tint at once; otherwise the border moves from the hairline colour to
    // the tint along with the highlight.
    const QColor border = Palette::blended(Palette::hairline(), hovering ? 1.0 : highlight, tint);
    const qreal borderWidth = 1 + highlight;
    // Undoing the half-point inset puts the ring's outer edge on the bounds, so the border grows
    // from 1 to 2 inwards and the card does not get bigger.
    painter->fillPath(outlineRing(card.adjusted(-0.5, -0.5, 0.5, 0.5), borderWidth), border);
    if (hasFocus)
        AppStyle::paintFocusRing(painter, card, cornerRadius); // keyboard focus, just outside the card
    // Passed on unclamped, because a spring may run past 1 and the highlight should overshoot in
    // size.
    const qreal merge = m_looks.merge(item.id);
    if (merge > 0)
        paintMergeHighlight(painter, card, merge);
    painter->restore();
}

// Draws nothing where the view model shows no button, the same test hitTest makes, so an invisible
// button cannot be hit.
void ItemCardDelegate::paintAssignee(QPainter* painter, const QRectF& card, const Item& item) const
{
    if (!m_cards.showsAssigneeButton(item))
        return;
    const QRectF button = assigneeButtonRect(card);
    const std::optional<BoardUser> assigned = m_cards.assignedUser(item);
    QPainterPath circle;
    circle.addEllipse(button);
    const qreal hover = std::clamp(m_looks.assigneeHover(item.id), 0.0, 1.0);
    if (hover > 0)
        painter->fillPath(circle, Palette::withAlpha(Palette::accentColor(), 0.25 * hover));

    if (!assigned) {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The alpha comes to 0.72. The pixmap is made for the device's pixel ratio so that the
        // icon stays sharp on dense screens.
        const QPixmap person = Icons::pixmap(QStringLiteral("person-circle"), button.size().toSize(),
                                                 Palette::withAlpha(Palette::secondaryLabel(), 0.45 * 1.6), dpr);
        painter->drawPixmap(button.topLeft(), person);
        return;
    }
    // A changed copy of the painter's font; the painter's own stays as it was.
    QFont font = painter->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    MemberAvatar::paint(*painter, button, *assigned, MemberLabels::initials(*assigned),
                        {font, Palette::withAlpha(Palette::systemGray(), 0.18),
                         Palette::withAlpha(Palette::primaryText(), 0.75)});
    if (hover > 0) {
        painter->save();
        // The hover disc painted earlier lies under the avatar, so a second one goes on top.
        // Screen mode can only lighten, which keeps the picture recognisable.
        painter->setCompositionMode(QPainter::CompositionMode_Screen);
        painter->fillPath(circle, Palette::withAlpha(Palette::accentColor(), 0.35 * hover));
        painter->restore();
    }
}

void ItemCardDelegate::paintMergeHighlight(QPainter* painter, const QRectF& card, qreal level) const
{
    // It comes in faded and scaled up about the card's centre, on a spring.
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(level, 0.0, 1.0));
    // The opacity stops at 1 but the scale does not: a level of 1.1 is drawn opaque and a tenth
    // too large. The floor of 0.05 keeps the scale away from zero.
    const qreal scale = std::max(level, 0.05);
    painter->translate(card.center());
    painter->scale(scale, scale);
    painter->translate(-card.center());
    const QColor purple = Palette::withAlpha(StatusColors::systemPurple(), 0.8);
    const QPainterPath shape = roundedCard(card);
    painter->fillPath(shape, Palette::withAlpha(purple, 0.8 * 0.14));
    QPen dashed(purple, 2);
    dashed.setDashPattern({3.0, 1.5}); // 6 and 3 points at a width of 2
    painter->setPen(dashed);
    painter->setBrush(Qt::NoBrush);
    // Inset by 1, half the pen's width, so the dashes lie wholly inside the card's edge.
    painter->drawPath(roundedCard(card.adjusted(1, 1, -1, -1)));

    QFont font = painter->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QString label = QStringLiteral("Release to merge");
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const qreal right = card.right() - 16;
    // The label ends 16 before the card's edge, and the icon goes 24 to the left of its start.
    // With the edge at 300 and a label 110 wide, the text starts at 174 and the icon at 150. The
    // extra 1 in width is slack for rounding.
    const QRectF textRect(right - textWidth, card.top(), textWidth + 1, card.height());
    painter->setPen(purple);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, label);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = Icons::pixmap(QStringLiteral("card-merge"), QSize(18, 18), purple, dpr);
    painter->drawPixmap(QPointF(textRect.left() - 6 - 18, card.center().y() - 9), icon);
    painter->restore();
}

void ItemCardDelegate::paintWorking(QPainter* painter, const QRectF& card) const
{
    const QPainterPath shape = roundedCard(card);
    painter->save();
    // The sweep is tilted and reaches beyond the card, so everything here is clipped to the
    // rounded shape, within any clip the row has set.
    painter->setClipPath(shape, Qt::IntersectClip);
    painter->fillPath(shape, QColor(0, 0, 0, int(255 * 0.12)));
    // A stand-in for a translucent material: the card colour, mostly opaque.
    painter->fillPath(shape, Palette::withAlpha(Palette::itemCardBackground(), 0.82));
    painter->fillPath(shape, Palette::withAlpha(Palette::primaryText(), 0.04));

    // The sweep: a soft white band tilted by 14 degrees crossing the card.
    const qreal phase = shimmerPhase(QDateTime::currentMSecsSinceEpoch());
    const qreal width = card.width() > 1 ? card.width() : 1;
    // Takes the band from one card width left of the centre to one right of it. At a width of 400,
    // phase 0.25 gives -200 and phase 0.5 gives 0. The phase is read from the clock, so the band
    // moves only as often as the card is repainted.
    const qreal offset = phase * 2 * width - width;
    // Keeps the shift and tilt to the band; the message below is drawn upright.
    painter->save();
    painter->translate(card.center() + QPointF(offset, 0));
    painter->rotate(14);
    // Centred on the moved origin. The height of 2.4 cards leaves spare length above and below for
    // the tilt.
    const QRectF band(-card.width() * 1.05 / 2, -card.height() * 2.4 / 2, card.width() * 1.05, card.height() * 2.4);
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, QColor(255, 255, 255, 0));
    // The middle of the band has an alpha of 31 out of 255 and fades to nothing on both sides.
    gradient.setColorAt(0.5, QColor(255, 255, 255, int(255 * 0.25 * 0.5)));
    gradient.setColorAt(1, QColor(255, 255, 255, 0));
    painter->fillRect(band, gradient);
    painter->restore();

    QFont font = painter->font();
    font.setPixelSize(15);
    painter->setFont(font);
    painter->setPen(Palette::withAlpha(Palette::primaryText(), 0.75));
    painter->drawText(card.adjusted(24, 16, -24, -16), Qt::AlignCenter | Qt::TextWordWrap,
                      QStringLiteral("Working to improve the content\u2026"));
    painter->restore();
}

// Goes from the most specific part to the least: the button, painted over the text, is tried
// first, then links and mentions, then the card as a whole. Either out pointer may be null, and
// each is written only when its own kind is hit.
ItemCardDelegate::Part ItemCardDelegate::hitTest(const QRect& card, const Item& item, const QPoint& point,
                                                 QUrl* link, MentionRange* mention) const
{
    if (!card.contains(point))
        return Part::none;
    if (m_cards.showsAssigneeButton(item) && assigneeButtonRect(card).contains(point))
        return Part::assigneeButton;
    // The text cannot be hit while an editor or the proposal state has taken over the card.
    if (!m_cards.isEditing(item) && !m_cards.state(item.id).magicState.isShown()) {
        const int width = std::max(card.width() - 2 * paddingX, 40);
        const RenderedText& text = m_texts.text(item, width);
        const QPointF local = point - textOrigin(card);
        const bool truncated = m_cards.isContentTruncated(item);
        // The layout holds the whole text even when the card shows only its top, so a point below
        // the cut must not find a link nobody can see.
        if (local.y() >= 0 && (!truncated || local.y() < ItemCardRules::collapsedHeight)) {
            const RenderedText::Hit hit = text.hitTest(local);
            switch (hit.kind) {
            case RenderedText::Hit::Kind::Link:
                if (link)
                    *link = hit.url;
                return Part::link;
            case RenderedText::Hit::Kind::Mention:
                if (mention)
                    *mention = hit.mention;
                return Part::mention;
            case RenderedText::Hit::Kind::None:
                break;
            }
        }
    }
    return Part::card;
}

// The reverse of the conversion in hitTest: the mention's place within the text is moved to where
// the card lies.
QRectF ItemCardDelegate::mentionRect(const QRect& card, const Item& item, const MentionRange& mention) const
{
    const int width = std::max(card.width() - 2 * paddingX, 40);
    return m_texts.text(item, width).mentionRect(mention).translated(textOrigin(card));
}

QPointF ItemCardDelegate::textOrigin(const QRect& card)
{
    return QPointF(card.left() + paddingX, card.top() + paddingY);
}

QPixmap ItemCardDelegate::dragPreview(const Item& item, qreal devicePixelRatio)
{
    const QSize size(60, 24);
    // Sized in device pixels but painted in points: at a ratio of 2 the pixmap has 120 by 48
    // pixels for a 60 by 24 chip.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withAlpha(Palette::accentColor(), 0.7));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Line breaks and runs of spaces become single spaces, so content of several lines fits on
    // one.
    const QString line = item.content.simplified();
    const QFontMetrics metrics(font);
    const QRect inner(4, 0, size.width() - 8, size.height());
    // Centred when it fits, cut off at the edge when it does not.
    const int flags = metrics.horizontalAdvance(line) <= inner.width() ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft;
    painter.setClipRect(inner);
    painter.drawText(inner, flags | Qt::TextSingleLine, line);
    return pixmap;
}

// Creates the widget that editorKind calls for, or none, and wires its signals to the view model.
// The widget is the receiver of each connection, so the connections end with it.
QWidget* ItemCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const Item* item = m_access.item(index);
    if (!item)
        return nullptr;
    // Rows can move or vanish while the widget is open. The persistent index follows the row, and
    // each handler looks the item up again, so it acts on the current item and does nothing once
    // the row is gone.
    const QPersistentModelIndex row(index);
    auto current = [this, row]() -> std::optional<Item> {
        const Item* found = row.isValid() ? m_access.item(row) : nullptr;
        return found ? std::optional<Item>(*found) : std::nullopt;
    };
    ItemCardViewModel& cards = m_cards;

    if (editorKind(*item) == EditorKind::proposal) {
        // The result can be dereferenced here because editorKind answers proposal only when there
        // is one.
        auto* overlay = new ItemCardAIOverlay(*cards.state(item->id).magicState.result, cards.members(), parent);
        connect(overlay, &ItemCardAIOverlay::accepted, overlay, [&cards, current] {
            if (const std::optional<Item> item = current())
                cards.acceptProposal(*item);
        });
        connect(overlay, &ItemCardAIOverlay::editRequested, overlay, [&cards, current] {
            if (const std::optional<Item> item = current())
                cards.editProposal(*item);
        });
        connect(overlay, &ItemCardAIOverlay::cancelled, overlay, [&cards, current] {
            if (const std::optional<Item> item = current())
                cards.cancelProposal(*item);
        });
        return overlay;
    }
    if (editorKind(*item) != EditorKind::inlineEditor)
        return nullptr;

    EditorView::Options options =
        EditorView::Options::withAllTools(EditorViewModel::Mode::Edit, EditorView::Presentation::Embedded);
    options.maxCharacters = 300;
    options.mentionCandidates = cards.members();
    EditorView* editor = m_notifications ? new EditorView(options, *m_notifications, parent)
                                         : new EditorView(options, parent);
    // A draft already in the view model goes before the saved content, so an editor created anew
    // carries on with what was typed.
    const QString start = cards.state(item->id).editedContent.isEmpty() ? item->content
                                                                         : cards.state(item->id).editedContent;
    editor->setText(start);
    // textChanged is not connected yet, so the starting text is stored by hand, read back from the
    // editor as it holds it.
    cards.setEditedContent(item->id, editor->text());
    // Replaces the provisional 150 in targetCardHeight and gives eventFilter a height to compare
    // with.
    m_editorHeights.insert(item->id, editor->sizeHint().height());
    const QUuid id = item->id;
    editor->setProperty(itemIdProperty, id);
    connect(editor, &EditorView::textChanged, editor, [&cards, id](const QString& text) { cards.setEditedContent(id, text); });
    connect(editor, &EditorView::submitted, editor, [&cards, current, editor](const QString& text) {
        // The link titles are read from the editor's model at the moment of submitting, together
        // with the text they belong to.
        if (const std::optional<Item> item = current())
            cards.saveEditedContent(*item, text, editor->model().submittedLinkTitles());
    });
    connect(editor, &EditorView::cancelled, editor, [&cards, current] {
        if (const std::optional<Item> item = current())
            cards.cancelEditing(*item);
    });
    return editor;
}

void ItemCardDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // The editor owns its text while open; a changed item does not overwrite typing.
}

void ItemCardDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Saving goes through the cards' view model, never into the list's model.
}

void ItemCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const QRect card = m_access.cardRect(option.rect, index);
    const Item* item = m_access.item(index);
    // While the card grows into it, the widget has its full size and shows
    // only as much as the card does; the rest is masked.
    QRect full = card;
    // Uses the resting height, not the moving one, so the widget is laid out once at its final
    // size and not at every step of the animation.
    if (item && m_lastCardWidth > 0)
        full.setHeight(std::max(card.height(), targetCardHeight(*item, m_lastCardWidth)));
    const bool inlineEditor = qobject_cast<EditorView*>(editor) != nullptr;
    // An inline editor leaves a margin within the card, while a proposal covers it entirely, as it
    // paints a card background of its own.
    const QMargins inset = inlineEditor ? inlineEditorInset : QMargins();
    const QRect shown = card.marginsRemoved(inset);
    QRect placed = full.marginsRemoved(inset);
    // Narrower than its minimum, the editor's footer would lay its buttons
    // over one another; the list keeps the room for it (ItemListView).
    if (inlineEditor)
        placed.setWidth(std::max(placed.width(), editor->minimumSizeHint().width()));
    editor->setGeometry(placed);
    // Compared after setGeometry, because the widget's minimum size can make it taller than asked.
    // Without an inset, a card at 100 on its way to 220 gets a widget 220 high with its top 100
    // showing.
    if (shown.height() < editor->height())
        editor->setMask(QRegion(0, 0, editor->width(), std::max(shown.height(), 0)));
    else if (!editor->mask().isEmpty())
        editor->clearMask();
}

// Relies on the view installing its delegate as an event filter on the editors it opens.
bool ItemCardDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // An inline editor that grows (its mention row coming in) takes its card with it.
    if (event->type() == QEvent::LayoutRequest) {
        if (auto* editor = qobject_cast<EditorView*>(watched)) {
            const QUuid id = editor->property(itemIdProperty).toUuid();
            const int height = editor->sizeHint().height();
            // Only a changed height is announced. The resize that follows can bring another layout
            // request, which would otherwise start the round again.
            if (!id.isNull() && m_editorHeights.value(id) != height) {
                m_editorHeights.insert(id, height);
                emit editorResized(id);
            }
        }
    }
    // The event is passed on in any case, as the base class handles the editor's keys and loss of
    // focus.
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool ItemCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const Item* item = m_access.item(index);
    if (event->type() == QEvent::ToolTip && item) {
        const QRect card = m_access.cardRect(option.rect, index);
        // The event's position and the card's rectangle are both in viewport coordinates; only the
        // tip itself needs the global position.
        if (hitTest(card, *item, event->pos()) == Part::assigneeButton) {
            QToolTip::showText(event->globalPos(), ToolTipText::plain(m_cards.assigneeHelpText(*item)), view);
            return true;
        }
        // Elsewhere on the card a tip still open is taken down, and returning true keeps the base
        // class from showing one of its own.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace pellor
