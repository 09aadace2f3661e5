#pragma once

#include <QPointer>
#include <QProxyStyle>

namespace pellor {

class KeyboardFocusRing;
class DesktopKeys;

// The app's style over Fusion:
// - a row of a list or tree shows that it is current through its highlight
//   alone, without a dotted focus frame drawn inside the highlight;
// - scroll bars are thin rounded handles on a clear track, without arrows,
//   so long lists stay quiet next to the cards;
// - the menu bar's overflow arrow is the app's own chevron, which also
//   spares the start-up a scan of the image plugins;
// - a control that keyboard focus reached shows a ring in the accent colour
//   (the application's KeyboardFocusRing places it; lists ring their row),
//   and the desktop's keys work as elsewhere (see DesktopKeys);
// - the menu bar underlines its menus' letters only while Alt is held or a
//   menu is open.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit AppStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The keyboard focus ring, drawn just outside `shape` (a rounded rectangle
    // of corner `radius`); controls and list rows that paint it themselves use this.
    static void paintFocusRing(QPainter* painter, const QRectF& shape, qreal radius);

    static constexpr int scrollBarExtent = 10;
    // Room the ring takes round a control, on each side.
    static constexpr int focusRingMargin = 3;

private:
    QPointer<KeyboardFocusRing> m_focusRing;
    QPointer<DesktopKeys> m_desktopKeys;
};

} // namespace pellor
