#pragma once

#include <QMargins>
#include <QWidget>

class QBoxLayout;

namespace pellor {

// A card of the settings window: a rounded rectangle filled with the subtle
// fill and outlined by a hairline drawn inside its edge.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    SettingsCard(Qt::Orientation orientation, qreal cornerRadius, const QMargins& padding, int spacing,
                 QWidget* parent = nullptr);

    QBoxLayout* contentLayout() const { return m_layout; }
    qreal cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_layout;
    qreal m_radius;
};

} // namespace pellor
