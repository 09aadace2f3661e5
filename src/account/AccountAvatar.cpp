/*
 * Paints a round avatar, choosing between picture and fallback afresh at every paint. The widget
 * keeps only the address, not the image, and asks the shared AvatarLoader for it each time.
 * Setting an address makes the first request; the loader's finished signal for that address then
 * brings the repaint that can replace the fallback.
 */
#include "account/AccountAvatar.h"

#include "account/AccountIcons.h"
#include "account/AvatarLoader.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pellor {

AccountAvatar::AccountAvatar(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The loader is shared, so it can report addresses other avatars asked for; the comparison
    // skips those, and is false while no address is set.
    connect(&AvatarLoader::shared(), &AvatarLoader::finished, this, [this](const QUrl& url) {
        if (m_url == url)
            update();
    });
}

void AccountAvatar::setPicture(const std::optional<QUrl>& url)
{
    if (m_url == url)
        return;
    m_url = url;
    if (m_url)
        AvatarLoader::shared().request(*m_url);
    // Repaints at once, so a previous picture doesn't linger while the new one loads.
    update();
}

void AccountAvatar::setFallback(const Fallback& fallback)
{
    m_fallback = fallback;
    update();
}

void AccountAvatar::setSymbolScale(double scale)
{
    m_symbolScale = scale;
    update();
}

bool AccountAvatar::showsPicture() const
{
    return m_url && AvatarLoader::shared().request(*m_url).has_value();
}

void AccountAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = QRectF(rect());
    QPainterPath circle;
    circle.addEllipse(bounds);

    if (m_url) {
        if (const std::optional<QImage> image = AvatarLoader::shared().request(*m_url)) {
            // Filled into the circle keeping its aspect ratio: cropped, never letterboxed.
            const QSizeF scaled = QSizeF(image->size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
            // A 200 × 100 image in a 40 px avatar scales to 80 × 40 and starts at x = -20; the
            // clip cuts the overhang.
            const QRectF target(bounds.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
            painter.setClipPath(circle);
            painter.drawImage(target, *image);
            return;
        }
    }

    // Set after the picture branch, so pictures stay opaque. It multiplies the disc's own alpha:
    // 0.5 here makes 0.15 into 0.075.
    painter.setOpacity(m_fallback.opacity);
    if (m_fallback.onDisc) {
        painter.fillPath(circle, Palette::withAlpha(Palette::secondaryLabel(), 0.15));
        // On a disc the symbol takes half the diameter, whatever m_symbolScale says.
        const int side = qRound(m_diameter * 0.5);
        const QRect symbol((width() - side) / 2, (height() - side) / 2, side, side);
        painter.drawPixmap(symbol, AccountIcons::pixmap(m_fallback.icon, symbol.size(), Palette::secondaryLabel(),
                                                        devicePixelRatioF()));
        return;
    }
    const int side = qRound(m_diameter * m_symbolScale);
    const QRect symbol((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawPixmap(symbol, AccountIcons::pixmap(m_fallback.icon, symbol.size(), Palette::primaryText(),
                                                    devicePixelRatioF()));
}

} // namespace pellor
