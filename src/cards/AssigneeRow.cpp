/*
 * Paints a picker row by hand: badge on the left, one or two lines of text, and a check mark at
 * the right when chosen. The constructors fix the content, and whether a member was stored decides
 * between the avatar and the question mark. The geometry helpers textLeft() and textWidth() serve
 * both the eliding and the painting, so a line is cut to exactly the width it is drawn in. Hover
 * changes feed an animated level that paintEvent turns into the strength of the background.
 */
#include "cards/AssigneeRow.h"

#include "account/AvatarLoader.h"
#include "cards/MemberAvatar.h"
#include "cards/MemberLabels.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pellor {

AssigneeRow::AssigneeRow(const BoardUser& member, const QString& label, const QString& subtitle, bool isSelected,
                         QWidget* parent)
    : QAbstractButton(parent)
    , m_member(member)
    , m_title(label)
    , m_subtitle(subtitle)
    , m_initials(MemberLabels::initials(label))
    , m_selected(isSelected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    // The slot below dereferences the avatar address without a test of its own; connecting just
    // for a usable address is what permits that.
    if (AvatarLoader::isUsableAddress(member.avatarUrl)) {
        connect(&AvatarLoader::shared(), &AvatarLoader::finished, this, [this](const QUrl& url) {
            // The loader is shared by the rows, so a finished picture may belong to another
            // member; the comparison saves a needless repaint.
            if (m_member && url == QUrl(*m_member->avatarUrl))
                update();
        });
    }
}

// Leaves m_member empty, which is what makes paintBadge draw the question mark.
AssigneeRow::AssigneeRow(bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
    , m_title(QStringLiteral("Unassigned"))
    , m_subtitle(QStringLiteral("Items without an assignee"))
    , m_selected(isSelected)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_title);
}

QFont AssigneeRow::titleFont() const
{
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    return titleFont;
}

QFont AssigneeRow::subtitleFont() const
{
    QFont subtitleFont = font();
    subtitleFont.setPixelSize(10);
    subtitleFont.setWeight(QFont::DemiBold);
    return subtitleFont;
}

qreal AssigneeRow::textLeft() const
{
    // Left inset, badge and gap: 8 + 28 + 10 = 46.
    return 8 + badgeSize + 10;
}

// The right inset, and the check mark with its gap on the chosen row.
static constexpr qreal rightInset = 8;
static constexpr qreal checkRoom = 14 + 8;

qreal AssigneeRow::textWidth() const
{
    // A chosen row 196 wide leaves 196 - 46 - 8 - 22 = 120 for text, an unchosen one 142. The
    // floor of 10 keeps the width positive when the row is squeezed very narrow.
    return std::max<qreal>(width() - textLeft() - rightInset - (m_selected ? checkRoom : 0), 10);
}

QString AssigneeRow::shownTitle() const
{
    // Measured with the same font paintEvent draws with; a different one would cut the name too
    // early or let it overrun.
    return QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, textWidth());
}

QString AssigneeRow::shownSubtitle() const
{
    return QFontMetricsF(subtitleFont()).elidedText(m_subtitle, Qt::ElideRight, textWidth());
}

QSize AssigneeRow::sizeHint() const
{
    const qreal subtitle = QFontMetricsF(subtitleFont()).horizontalAdvance(m_subtitle);
    return {std::max(196, int(std::ceil(textLeft() + subtitle + checkRoom + rightInset))), rowHeight};
}

void AssigneeRow::enterEvent(QEnterEvent* event)
{
    m_hover->setOn(true);
    QAbstractButton::enterEvent(event);
}

void AssigneeRow::leaveEvent(QEvent* event)
{
    m_hover->setOn(false);
    QAbstractButton::leaveEvent(event);
}

void AssigneeRow::paintBadge(QPainter& painter, const QRectF& badge) const
{
    QPainterPath circle;
    circle.addEllipse(badge);
    const qreal dpr = devicePixelRatioF();
    if (!m_member) {
        painter.fillPath(circle, Palette::withAlpha(Palette::systemGray(), 0.18));
        const QPixmap mark = Icons::pixmap(QStringLiteral("card-questionmark"), QSize(16, 16),
                                               Palette::withAlpha(Palette::primaryText(), 0.75), dpr);
        // Half of the 16-point icon is taken off the centre on both axes, as drawPixmap wants the
        // top left corner.
        painter.drawPixmap(badge.center() - QPointF(8, 8), mark);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    MemberAvatar::paint(painter, badge, *m_member, m_initials,
                        {font, Palette::withAlpha(Palette::systemGray(), 0.18),
                         Palette::withAlpha(Palette::primaryText(), 0.75)});
}

void AssigneeRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus shows the full highlight at once, while hover follows its animation: a level
    // of 0.5 fills at an alpha of 0.06.
    const qreal highlight = hasFocus() ? 1.0 : m_hover->level();
    if (highlight > 0)
        painter.fillPath([&] {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 7, 7);
            return path;
        }(), Palette::withAlpha(Palette::systemGray(), 0.12 * highlight));

    const QRectF badge(8, (height() - badgeSize) / 2.0, badgeSize, badgeSize);
    paintBadge(painter, badge);

    const qreal textLeft = this->textLeft();
    const qreal textWidth = this->textWidth();
    const QFont titleFont = this->titleFont();
    const QFont subtitleFont = this->subtitleFont();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The lines are centred as one block. With heights of 16 and 12 in a row of 40, the block is
    // 16 + 2 + 12 = 30, so the name starts at 5 and the line below at 23. Without a subtitle the
    // name alone is centred.
    const qreal blockHeight = titleMetrics.height() + (m_subtitle.isEmpty() ? 0 : 2 + subtitleMetrics.height());
    qreal y = (height() - blockHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle());
    if (!m_subtitle.isEmpty()) {
        y += titleMetrics.height() + 2;
        painter.setFont(subtitleFont);
        painter.setPen(Palette::secondaryLabel());
        painter.drawText(QRectF(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         shownSubtitle());
    }
    if (m_selected) {
        const QPixmap check = Icons::pixmap(QStringLiteral("check"), QSize(14, 14), Palette::accentColor(),
                                                devicePixelRatioF());
        // Must agree with checkRoom: at a width of 196 the mark starts at 174, 8 past the text's
        // end at 166.
        painter.drawPixmap(QPointF(width() - 8 - 14, (height() - 14) / 2.0), check);
    }
}

} // namespace pellor
