#pragma once

#include <QColor>
#include <QWidget>

namespace pellor {

// A 1 px horizontal rule, inset on the left and the right.
class PaddedDivider : public QWidget {
    Q_OBJECT

public:
    PaddedDivider(const QColor& color, int horizontalPadding, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    int horizontalPadding() const { return m_horizontalPadding; }
    // The rectangle the rule fills.
    QRect ruleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_horizontalPadding;
};

} // namespace pellor
