#pragma once

#include <QProxyStyle>

namespace pellor {

// The app's style over Fusion:
// - a row of a list or tree shows that it is current through its highlight
//   alone, without a dotted focus frame drawn inside the highlight;
// - scroll bars are thin rounded handles on a clear track, without arrows,
//   so long lists stay quiet next to the cards;
// - the menu bar's overflow arrow is the app's own chevron, which also
//   spares the start-up a scan of the image plugins.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit AppStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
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

    static constexpr int scrollBarExtent = 10;
};

} // namespace pellor
