#include "ui/Icons.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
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

// Draws the SVG afresh at each requested size, so icons stay crisp at any
// size and scale.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QByteArray svg, QColor tint)
        : m_svg(std::move(svg))
        , m_tint(std::move(tint))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = render(m_svg, rect.size() * ratio, m_tint, mode);
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(render(m_svg, size, m_tint, mode));
    }

    QIconEngine* clone() const override { return new SvgIconEngine(m_svg, m_tint); }
    QString key() const override { return QStringLiteral("pellor.svg"); }
    bool isNull() override { return m_svg.isEmpty(); }

private:
    QByteArray m_svg;
    QColor m_tint;
};

QByteArray svgData(const QString& name)
{
    initIconResources();
    QFile file(resourcePath(name));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QIcon Icons::icon(const QString& name, const QColor& tint)
{
    QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return QIcon();
    return QIcon(new SvgIconEngine(std::move(svg), tint));
}

QPixmap Icons::pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio)
{
    const QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(render(svg, size * devicePixelRatio, tint, QIcon::Normal));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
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
