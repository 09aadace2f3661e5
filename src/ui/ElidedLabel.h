#pragma once

#include <QWidget>

namespace pellor {

// One line of plain text, cut with an ellipsis only when it does not fit the
// width the label has when it is drawn (at its end unless told otherwise).
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setColor(const QColor& color);
    void setElideMode(Qt::TextElideMode mode);
    // The text as it reads at the label's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace pellor
