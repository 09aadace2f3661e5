#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

namespace pellor {

// One value label of a chart: a small capsule with the value, placed at a
// point of the chart (in scene coordinates), optionally with a second,
// quieter line below.
struct ChartValueLabel {
    QPointF at;
    QString text;
    QColor color;
    QString caption;
    qreal offsetY = 0;     // moves the label up (negative) or down
    bool centered = false; // centred on `at`; otherwise just above it
    int lane = 0;          // labels of one lane that would cover each other are thinned out
};

// A chart that knows whether the pointer is over it, and while it is, draws
// the value labels its owner hands it.
class DashboardChartView : public QChartView {
    Q_OBJECT

public:
    using LabelSource = std::function<QList<ChartValueLabel>()>;

    explicit DashboardChartView(QChart* chart, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);

    // Asked for the labels each time the hovered chart is drawn, so they follow resizes.
    void setLabelSource(LabelSource source) { m_labels = std::move(source); }
    QList<ChartValueLabel> currentLabels() const;

    // The value pill's shape for a text, centred on the origin.
    static QRectF pillRect(const QString& text, const QFont& font);
    static void paintPill(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                          const QFont& font);

signals:
    void hoveringChanged(bool hovering);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    bool m_hovering = false;
    LabelSource m_labels;
};

} // namespace pellor
