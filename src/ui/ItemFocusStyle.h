#pragma once

#include <QProxyStyle>

namespace pellor {

// The app's style over Fusion: a row of a list or tree shows that it is
// current through its highlight alone, without a dotted focus frame drawn
// inside the highlight; the menu bar's overflow arrow is the app's own
// chevron, which also spares the start-up a scan of the image plugins.
class ItemFocusStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit ItemFocusStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace pellor
