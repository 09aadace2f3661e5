/*
 * Paints a selectable chip by hand and reports the size it needs. sizeHint and paintEvent step
 * through the same widths from the shared constants, so a change to one needs the same change in
 * the other, or the texts and the checkmark would overlap or leave a gap. A click only emits the
 * button's signal; the mark changes when the owner calls setSelected.
 */
#include "account/AppearanceOptionChip.h"

#include "account/AccountFonts.h"
#include "account/AccountIcons.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

namespace {

constexpr int symbolSide = 15;
constexpr int checkSide = 15;
constexpr int spacing = 8;
constexpr int captionSpacing = 6;
constexpr int paddingX = 10;
constexpr int paddingY = 6;

QString symbolName(AppAppearance option)
{
    return option == AppAppearance::dark ? QStringLiteral("moon-stars") : QStringLiteral("sun-max");
}

QString inProgressText()
{
    return QObject::tr("In progress");
}

} // namespace

AppearanceOptionChip::AppearanceOptionChip(AppAppearance option, QWidget* parent)
    : QAbstractButton(parent)
    , m_option(option)
{
    setText(name());
    setAccessibleName(name());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AppearanceOptionChip::name() const
{
    return m_option == AppAppearance::dark ? tr("Dark Mode") : tr("Light Mode");
}

void AppearanceOptionChip::setSelected(bool selected)
{
    m_selected = selected;
    // The checkmark makes the chip 15 px wider, so the layout must ask for the size again; a
    // repaint alone would keep the old width.
    updateGeometry();
    update();
}

void AppearanceOptionChip::setOptionDisabled(bool disabled)
{
    setEnabled(!disabled);
    setToolTip(disabled ? tr("Light mode is in progress") : QString());
    // A disabled widget gets no tooltip events; let the pointer still reach it.
    setAttribute(Qt::WA_AlwaysShowToolTips, disabled);
    update();
}

QSize AppearanceOptionChip::sizeHint() const
{
    const QFontMetrics nameMetrics(AccountFonts::callout(QFont::DemiBold));
    int width = paddingX + symbolSide + spacing + nameMetrics.horizontalAdvance(name());
    if (showsInProgress())
        width += captionSpacing + QFontMetrics(AccountFonts::caption()).horizontalAdvance(inProgressText());
    // This gap is counted even without a checkmark. Leaving out the text widths, a plain chip is
    // 10 + 15 + 8 + 12 + 10 = 55 px wide and a selected one 70.
    width += spacing + 4;
    if (m_selected)
        width += checkSide;
    width += paddingX;
    // The taller of text and symbol sets the height, so it is at least 15 + 12 = 27 px.
    return {width, std::max(nameMetrics.height(), symbolSide) + 2 * paddingY};
}

void AppearanceOptionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted after it, so fill, outline, icons and texts dim
    // together.
    painter.setOpacity(drawnOpacity());

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, m_selected ? Palette::accentFill() : QColor(Qt::transparent));
    painter.setPen(QPen(m_selected ? Palette::accentStroke() : Palette::hairline(), 1));
    painter.drawPath(shape);

    const qreal ratio = devicePixelRatioF();
    int x = paddingX;
    const QRect symbol(x, (height() - symbolSide) / 2, symbolSide, symbolSide);
    painter.drawPixmap(symbol, AccountIcons::pixmap(symbolName(m_option), symbol.size(), Palette::primaryText(), ratio));
    x += symbolSide + spacing;

    const QFont nameFont = AccountFonts::callout(QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(Palette::primaryText());
    const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name());
    painter.drawText(QRect(x, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, name());
    x += nameWidth;

    if (showsInProgress()) {
        x += captionSpacing;
        const QFont captionFont = AccountFonts::caption();
        painter.setFont(captionFont);
        painter.setPen(Palette::secondaryLabel());
        const int captionWidth = QFontMetrics(captionFont).horizontalAdvance(inProgressText());
        painter.drawText(QRect(x, 0, captionWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, inProgressText());
    }

    if (m_selected) {
        // Placed from the right edge rather than from x: at the hinted width it starts 12 px after
        // the last text, and in a wider chip it stays at the edge.
        const QRect check(width() - paddingX - checkSide, (height() - checkSide) / 2, checkSide, checkSide);
        painter.drawPixmap(check, AccountIcons::pixmap(QStringLiteral("check-circle-fill"), check.size(),
                                                       Palette::accentColor(), ratio));
    }
}

} // namespace pellor
