#pragma once

#include <QProxyStyle>

namespace pellor {

// The app's style over Fusion: a row of a list or tree shows that it is
// current through its highlight alone, without a dotted focus frame drawn
// inside the highlight.
class ItemFocusStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit ItemFocusStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace pellor
