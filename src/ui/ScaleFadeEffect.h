#pragma once

#include <QGraphicsEffect>

namespace pellor {

// Draws a widget and its children as they come and go (see ScaleFade):
// scaled about the widget's centre and faded by its presence.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit ScaleFadeEffect(qreal fromScale, QObject* parent = nullptr);

    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);
    qreal scale() const;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_fromScale;
    qreal m_presence = 1.0;
};

} // namespace pellor
