#pragma once

#include <QWidget>

class QBoxLayout;

namespace pellor {

// The rounded, softly filled and outlined card the account window groups its
// content on. A row card holds one setting (title on the left, its control
// on the right); a section card holds a titled column of content.
class SectionCard : public QWidget {
    Q_OBJECT

public:
    enum class Shape {
        Row,     // radius 14, padded 16 across and 14 down, laid out in a row
        Section, // radius 18, padded 16, laid out in a column
    };

    explicit SectionCard(Shape shape, QWidget* parent = nullptr);

    // A row card titled `title` with `content` stretched to the trailing edge.
    static SectionCard* row(const QString& title, QWidget* content, QWidget* parent = nullptr);

    Shape shape() const { return m_shape; }
    QBoxLayout* contentLayout() const { return m_layout; }
    qreal cornerRadius() const { return m_shape == Shape::Row ? 14 : 18; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    QBoxLayout* m_layout;
};

} // namespace pellor
