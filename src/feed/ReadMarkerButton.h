#pragma once

#include <QAbstractButton>

namespace pellor {

// The unread marker of a notification row: a filled envelope in the accent
// colour, dimmed while the pointer is over it; pressing it marks the
// notification read.
class ReadMarkerButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ReadMarkerButton(QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override { return {side, side}; }

    static constexpr int side = 22;
    static constexpr int iconSide = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

} // namespace pellor
