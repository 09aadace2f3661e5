/*
 * Draws a fixed-size avatar and fetches its picture over the network. Setting an address drops the
 * old picture and starts a request; when the reply brings an image that decodes, the picture is
 * stored and a repaint follows. Painting uses the picture if there is one and the initials
 * otherwise. m_pending remembers the latest reply, so that an earlier one finishing late is
 * ignored.
 */
#include "text/AvatarView.h"

#include "ui/Palette.h"

#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace pellor {

AvatarView::AvatarView(int size, Shape shape, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_shape(shape)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QNetworkAccessManager& AvatarView::network()
{
    // One manager serves all avatars; it is made on first use and belongs to the thread of that
    // call.
    static QNetworkAccessManager manager;
    return manager;
}

void AvatarView::setInitials(const QString& initials, qreal pointSize)
{
    m_initials = initials;
    m_initialsPointSize = pointSize;
    update();
}

void AvatarView::setAddress(const QString& address)
{
    m_picture = QPixmap();
    if (m_pending)
        m_pending->deleteLater();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An empty address ends here too, which leaves the initials showing.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        update();
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network().get(request);
    m_pending = reply;
    const QPointer<AvatarView> self(this);
    // The reply itself is the context object, not the widget, so the handler still runs and frees
    // the reply after the avatar is gone. That is why self has to be checked first.
    connect(reply, &QNetworkReply::finished, reply, [self, reply] {
        reply->deleteLater();
        if (!self || self->m_pending != reply || reply->error() != QNetworkReply::NoError)
            return;
        QPixmap picture;
        // Five megabytes is more than any avatar needs; anything larger is dropped.
        if (picture.loadFromData(reply->read(5 * 1024 * 1024))) {
            self->m_picture = picture;
            self->update();
        }
    });
    update();
}

void AvatarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath shape;
    if (m_shape == Shape::Circle)
        shape.addEllipse(bounds);
    else
        shape.addRoundedRect(bounds, 12, 12);
    if (!m_picture.isNull()) {
        painter.setClipPath(shape);
        // Fill the square, keeping the picture's proportions.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A 200 by 100 picture in a 40-pixel avatar scales to 80 by 40 and starts at x = -20, so
        // the clip cuts 20 pixels from each side.
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, m_picture);
        return;
    }
    painter.fillPath(shape, Palette::withAlpha(Palette::systemGray(), 0.2));
    QFont font = this->font();
    font.setPointSizeF(m_initialsPointSize);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Palette::primaryText());
    painter.drawText(bounds, Qt::AlignCenter, m_initials);
}

} // namespace pellor
