#pragma once

#include "ui/ActionButtonStyle.h"

#include <QAbstractButton>

namespace pellor {

// A push button in the app's own look (see ActionButtonStyle).
class ActionButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal pressScale READ pressScale WRITE setPressScale)

public:
    explicit ActionButton(const QString& text = {}, ActionButtonStyle::Variant variant = ActionButtonStyle::Variant::Primary,
                          QWidget* parent = nullptr);

    ActionButtonStyle::Variant variant() const { return m_variant; }
    void setVariant(ActionButtonStyle::Variant variant);

    bool isHovering() const { return m_hovering; }
    // The colours the button paints with right now.
    ActionButtonStyle::Colors currentColors() const;

    qreal pressScale() const { return m_pressScale; }
    void setPressScale(qreal scale);

    // At least the style's minimum size, and wide enough for the label.
    QSize sizeHint() const override;
    // The label and its padding: all a layout short of room may shrink it to,
    // when its size policy lets it shrink at all.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovering(bool hovering);
    QFont labelFont() const;
    QSize labelSize() const;

    ActionButtonStyle::Variant m_variant;
    bool m_hovering = false;
    qreal m_pressScale = 1.0;
};

} // namespace pellor
