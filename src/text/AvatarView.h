#pragma once

#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace pellor {

// A member's picture in a rounded square or a circle: the initials on a grey
// fill until (and unless) the picture at the address has loaded.
class AvatarView : public QWidget {
    Q_OBJECT

public:
    enum class Shape { Circle, RoundedSquare };

    AvatarView(int size, Shape shape, QWidget* parent = nullptr);

    void setInitials(const QString& initials, qreal pointSize);
    // Loads the picture when `address` is a valid http(s) address; the
    // initials show meanwhile and when loading fails.
    void setAddress(const QString& address);
    bool hasPicture() const { return !m_picture.isNull(); }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QNetworkAccessManager& network();

    int m_size;
    Shape m_shape;
    QString m_initials;
    qreal m_initialsPointSize = 11;
    QPixmap m_picture;
    QPointer<QObject> m_pending;
};

} // namespace pellor
