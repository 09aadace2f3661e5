#pragma once

#include "ui/HoverHighlightStyle.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pellor {

// Highlights a widget while the pointer is over it. It lies over the widget
// as a child that takes no clicks, paints the style's shape, and sets the
// style's foreground colour on the widget's palette. `effect` may change the
// widget further with each change of the hover flag.
class HoverHighlightModifier : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal highlightOpacity READ highlightOpacity WRITE setHighlightOpacity)

public:
    using Effect = std::function<void(QWidget* target, bool hovering)>;

    HoverHighlightModifier(QWidget* target, const HoverHighlightStyle& style, Effect effect = {});

    // Convenience: the modifier is owned by the target.
    static HoverHighlightModifier* install(QWidget* target, const HoverHighlightStyle& style, Effect effect = {});

    bool isHovering() const { return m_hovering; }
    const HoverHighlightStyle& style() const { return m_style; }
    void setStyle(const HoverHighlightStyle& style);

    qreal highlightOpacity() const { return m_opacity; }
    void setHighlightOpacity(qreal opacity);

    static constexpr int animationMs = 150;

signals:
    void hoveringChanged(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);
    void applyForeground();

    QPointer<QWidget> m_target;
    HoverHighlightStyle m_style;
    Effect m_effect;
    bool m_hovering = false;
    qreal m_opacity = 0;
};

} // namespace pellor
