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
    bool pinned = false;   // always shown (the latest day's); others give way where they would overlap
};

// A value label where it is drawn.
struct PlacedValueLabel {
    ChartValueLabel label;
    QRectF pill;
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

    // The labels drawn now, where they are drawn (none unless hovered).
    QList<PlacedValueLabel> placedLabels() const;
    // Where labels go (each with its caption): the pinned ones always, moved
    // down past each other where they would overlap and kept inside `bounds`
    // at all four edges;
    // then the others from the latest (rightmost) back, each only where it
    // lies inside `bounds` and covers none placed.
    static QList<PlacedValueLabel> place(const QList<ChartValueLabel>& labels, const QFont& font, const QRectF& bounds);

    // The value pill's shape for a text, centred on the origin.
    static QRectF pillRect(const QString& text, const QFont& font);
    // Where a placed label's caption is drawn, centred beneath its pill;
    // empty for a label without one.
    static QRectF captionRect(const PlacedValueLabel& placed, const QFont& font);
    // All a placed label covers: the pill and its caption.
    static QRectF labelExtent(const PlacedValueLabel& placed, const QFont& font);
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
