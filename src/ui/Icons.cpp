#include "ui/Icons.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, once.
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace pellor {

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

QImage render(const QByteArray& svg, const QSize& pixelSize, const QColor& tint, QIcon::Mode mode)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (pixelSize.isEmpty())
        return image;
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    if (tint.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    if (mode == QIcon::Disabled) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 100));
    }
    return image;
}

QByteArray svgData(const QString& name)
{
    initIconResources();
    QFile file(resourcePath(name));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Parsing and drawing an SVG costs far more than painting its pixels, and
// views draw their icons on every repaint (a hover, a scroll step), so each
// rendering is kept by name, size, scale, tint and mode. The file is read
// only when the rendering is not kept yet; a null pixmap means an unknown icon.
QPixmap cachedRendering(const QString& name, const QSize& pixelSize, qreal ratio, const QColor& tint, QIcon::Mode mode)
{
    const QString key = QStringLiteral("pellor-icon/%1/%2x%3@%4/%5/%6")
                            .arg(name)
                            .arg(pixelSize.width())
                            .arg(pixelSize.height())
                            .arg(ratio)
                            .arg(tint.isValid() ? tint.rgba() : 0u)
                            .arg(int(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return {};
    pixmap = QPixmap::fromImage(render(svg, pixelSize, tint, mode));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Draws a known icon at each requested size, so icons stay crisp at any size
// and scale.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString name, QColor tint)
        : m_name(std::move(name))
        , m_tint(std::move(tint))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, cachedRendering(m_name, rect.size() * ratio, ratio, m_tint, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return cachedRendering(m_name, size, 1.0, m_tint, mode);
    }

    QIconEngine* clone() const override { return new SvgIconEngine(m_name, m_tint); }
    QString key() const override { return QStringLiteral("pellor.svg"); }

private:
    QString m_name;
    QColor m_tint;
};

} // namespace

QIcon Icons::icon(const QString& name, const QColor& tint)
{
    if (svgData(name).isEmpty())
        return QIcon();
    return QIcon(new SvgIconEngine(name, tint));
}

QPixmap Icons::pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio)
{
    return cachedRendering(name, size * devicePixelRatio, devicePixelRatio, tint, QIcon::Normal);
}

QStringList Icons::names()
{
    // Every bundled SVG is an icon, named after its file.
    static const QStringList names = [] {
        initIconResources();
        QStringList found;
        const QDir folder(QStringLiteral(":/icons"));
        for (const QString& file : folder.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
            found.append(file.chopped(4));
        return found;
    }();
    return names;
}

bool Icons::contains(const QString& name)
{
    return names().contains(name);
}

} // namespace pellor
