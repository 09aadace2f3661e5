/*
 * Overrides parts of the base style and hands it whatever it does not answer itself. For scroll
 * bars, painting and hit areas both come from scrollHandleRect(), so the handle is grabbed where
 * it is seen. For keyboard focus, the metrics reserve a margin round the control, drawControl()
 * takes it off again and paintFocusRing() draws inside it. Polishing the application also creates
 * the helpers for the focus ring and the desktop's keys, which live until unpolish or the end of
 * the style.
 */
#include "ui/AppStyle.h"

#include "ui/DesktopKeys.h"
#include "ui/Icons.h"
#include "ui/KeyboardFocusRing.h"
#include "ui/Palette.h"

#include <QAbstractItemView>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionSlider>

namespace pellor {

namespace {

// The handle's length along the track for the slider's range and page.
QRect scrollHandleRect(const QStyleOptionSlider& slider)
{
    // A track of 200 with a range of 0 to 300 and a page of 100 gives a handle of 200 * 100 / 400
    // = 50; at position 150 it starts at 150 * 150 / 300 = 75.
    const bool horizontal = slider.orientation == Qt::Horizontal;
    const int track = horizontal ? slider.rect.width() : slider.rect.height();
    // Widened first, since the distance between two ints can overflow an int, as can the products
    // below.
    const qint64 range = qint64(slider.maximum) - slider.minimum;
    const int minimumLength = 24;
    int length = track;
    if (range > 0)
        length = std::max(minimumLength, int(qint64(track) * slider.pageStep / (range + slider.pageStep)));
    // On a track shorter than the minimum length the handle fills the track, which keeps track -
    // length from going negative.
    length = std::min(length, track);
    const int offset = range > 0 ? int(qint64(track - length) * (slider.sliderPosition - slider.minimum) / range) : 0;
    return horizontal ? QRect(slider.rect.x() + offset, slider.rect.y(), length, slider.rect.height())
                      : QRect(slider.rect.x(), slider.rect.y() + offset, slider.rect.width(), length);
}

} // namespace

AppStyle::AppStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // Item views pass themselves (or their viewport) as the widget.
    if (element == PE_FrameFocusRect && widget
        && (qobject_cast<const QAbstractItemView*>(widget)
            || qobject_cast<const QAbstractItemView*>(widget->parentWidget())))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    if (element == CE_FocusFrame) {
        // The frame lies `focusRingMargin` outside the control on every side.
        const QRectF control = QRectF(option->rect).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin,
                                                             -focusRingMargin);
        paintFocusRing(painter, control, 6);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// The outline is grown by 2 and the pen, 2 wide, is centred on it, so the ring covers 1 to 3
// pixels outside the shape. That outer edge is focusRingMargin; a wider pen or offset needs a
// larger margin or the focus frame cuts it off. The radius grows by the same 2, so the corners
// stay concentric.
void AppStyle::paintFocusRing(QPainter* painter, const QRectF& shape, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Palette::accentColor(), 2));
    painter->setBrush(Qt::NoBrush);
    // One pixel clear of the shape, two wide.
    painter->drawRoundedRect(shape.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    painter->restore();
}

// Can run more than once for the same style, so each helper is created just when there is none.
void AppStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    if (!m_focusRing)
        m_focusRing = new KeyboardFocusRing(this);
    if (!m_desktopKeys)
        m_desktopKeys = new DesktopKeys(this);
}

// Deleting clears the QPointers, so a later polish creates both helpers afresh; deleting one that
// is already gone does nothing.
void AppStyle::unpolish(QApplication* application)
{
    delete m_focusRing;
    delete m_desktopKeys;
    QProxyStyle::unpolish(application);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (slider->maximum <= slider->minimum)
        return; // nothing to scroll: no handle at all
    const bool active = slider->activeSubControls & SC_ScrollBarSlider;
    const bool hovered = slider->state & State_MouseOver;
    QColor handle = Palette::primaryText();
    // The strongest shade needs the handle itself to be the pressed part; a press on the track
    // leaves it at the hover or resting shade.
    handle.setAlphaF(active && (slider->state & State_Sunken) ? 0.45 : (hovered ? 0.32 : 0.2));
    // The inset of 2.5 a side turns a bar 10 wide into a handle 5 thick, and the radius of half
    // the thickness rounds its ends fully.
    const QRectF shape = QRectF(scrollHandleRect(*slider)).adjusted(2.5, 2.5, -2.5, -2.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(handle);
    const qreal radius = std::min(shape.width(), shape.height()) / 2;
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // Without a range the handle is the whole track, which leaves both page areas empty.
    const QRect handle = scrollHandleRect(*slider);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarSlider:
        return handle;
    case SC_ScrollBarGroove:
        return slider->rect;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(slider->rect.left(), slider->rect.top(), handle.left() - slider->rect.left(), slider->rect.height())
                          : QRect(slider->rect.left(), slider->rect.top(), slider->rect.width(), handle.top() - slider->rect.top());
    // QRect's right() and bottom() name the last pixel inside, hence the + 1. With a handle at 75,
    // 50 long, on a track of 200, this area starts at 125 and is 199 - 124 = 75 long.
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(handle.right() + 1, slider->rect.top(), slider->rect.right() - handle.right(), slider->rect.height())
                          : QRect(slider->rect.left(), handle.bottom() + 1, slider->rect.width(), slider->rect.bottom() - handle.bottom());
    default:
        return {}; // no arrows, no first and last buttons
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarExtent)
        return scrollBarExtent;
    // The same 24 as minimumLength in scrollHandleRect(); change both together.
    if (metric == PM_ScrollBarSliderMin)
        return 24;
    // drawControl() takes this same margin off the frame to find the control's edge again.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return focusRingMargin;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // A click on the track jumps to that place, as on the desktop's other lists.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    // The ring lies over its control's neighbours, unmasked, so its rounded corners stay whole.
    if (hint == SH_FocusFrame_AboveWidget)
        return true;
    if (hint == SH_FocusFrame_Mask)
        return false;
    // The menu bar shows its letters while Alt is held or one of its menus is
    // open, and keeps the title band quiet otherwise; menus always show theirs.
    if (hint == SH_UnderlineShortcut) {
        // Anything that is not a menu bar, a null widget included, falls through to the base
        // style's answer.
        if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
            return DesktopKeys::isAltHeld() || bar->activeAction();
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton)
        return Icons::icon(QStringLiteral("chevron-right"), Palette::mutedGrayText());
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace pellor
