#pragma once

#include "account/UsageFigure.h"

#include <QWidget>

namespace pellor {

// A thin linear bar, filled to the figure's capped fraction in its tint.
class UsageBar : public QWidget {
    Q_OBJECT

public:
    explicit UsageBar(const UsageFigure& figure, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    QColor tintColor() const;
    UsageFigure::Tint tint() const { return m_tint; }

    static QColor colorFor(UsageFigure::Tint tint);

    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    UsageFigure::Tint m_tint;
};

} // namespace pellor
