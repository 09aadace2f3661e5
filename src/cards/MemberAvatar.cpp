/*
 * Paints a member as a round picture or, while no picture is available, as initials on a filled
 * disc. The choice is made afresh on each call and nothing is kept here, so a picture that arrives
 * later appears only with the next paint.
 */
#include "cards/MemberAvatar.h"

#include "account/AvatarLoader.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

void MemberAvatar::paint(QPainter& painter, const QRectF& circle, const BoardUser& member, const QString& initials,
                         const Look& look)
{
    QPainterPath shape;
    shape.addEllipse(circle);
    std::optional<QImage> picture;
    if (AvatarLoader::isUsableAddress(member.avatarUrl))
        picture = AvatarLoader::shared().request(QUrl(*member.avatarUrl));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip); // inside whatever its host clips to
    if (picture && !picture->isNull()) {
        // Fill the circle, keeping the picture's proportions.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 200x100 picture in a 20x20 circle scales to 40x20; centred, it loses 10 units on the
        // left and right to the clip.
        const QSizeF scaled = QSizeF(picture->size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), *picture);
    } else {
        painter.fillPath(shape, look.fill);
        painter.setFont(look.font);
        painter.setPen(look.text);
        painter.drawText(circle, Qt::AlignCenter, initials);
    }
    painter.restore();
}

} // namespace pellor
