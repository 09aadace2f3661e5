#include "text/EditorShadow.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellor {

namespace {

// How wide the blur's bell is for a given radius: measured against Qt's own
// drop shadow of the same radius, whose edge fades over about two thirds of it.
qreal sigmaFor(qreal blurRadius)
{
    return blurRadius / 4.0;
}

std::vector<float> gaussianKernel(qreal sigma, int reach)
{
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const float weight = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[size_t(i + reach)] = weight;
        sum += weight;
    }
    for (float& weight : kernel)
        weight /= sum;
    return kernel;
}

// One pass of the blur along rows (or along columns), on premultiplied pixels.
QImage blurPass(const QImage& source, const std::vector<float>& kernel, bool alongRows)
{
    const int reach = int(kernel.size() / 2);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float channels[4] = {};
            for (int k = -reach; k <= reach; ++k) {
                const int sx = alongRows ? x + k : x;
                const int sy = alongRows ? y : y + k;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                const float weight = kernel[size_t(k + reach)];
                channels[0] += weight * float(qRed(pixel));
                channels[1] += weight * float(qGreen(pixel));
                channels[2] += weight * float(qBlue(pixel));
                channels[3] += weight * float(qAlpha(pixel));
            }
            out[x] = qRgba(qRound(channels[0]), qRound(channels[1]), qRound(channels[2]), qRound(channels[3]));
        }
    }
    return result;
}

// Where the shadow lives: beside the caster in its parent. A caster without
// a parent (a window of its own) keeps it as a hidden child until it gets one.
QWidget* homeFor(QWidget* caster)
{
    return caster->parentWidget() ? caster->parentWidget() : caster;
}

} // namespace

EditorShadow::EditorShadow(QWidget* caster, const Look& look)
    : QWidget(homeFor(caster))
    , m_caster(caster)
    , m_look(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    caster->installEventFilter(this);
    connect(caster, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

int EditorShadow::reach() const
{
    return int(std::ceil(m_look.blurRadius));
}

bool EditorShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_caster) {
        switch (event->type()) {
        case QEvent::ParentChange:
            setParent(homeFor(m_caster));
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorShadow::follow()
{
    if (!m_caster || parentWidget() != m_caster->parentWidget() || m_caster->isHidden()) {
        hide();
        return;
    }
    const int r = reach();
    setGeometry(m_caster->geometry().translated(m_look.offset).adjusted(-r, -r, r, r));
    stackUnder(m_caster);
    show();
}

// The tile holds a rounded square wide enough that its middle, where the
// blur no longer reaches both edges, is the shadow's full colour.
int EditorShadow::tileMargin() const
{
    return 2 * reach() + int(std::ceil(m_look.cornerRadius));
}

QPixmap EditorShadow::makeTile() const
{
    const int r = reach();
    const int margin = tileMargin();
    const int side = 2 * margin + 1;
    QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(r, r, side - 2 * r, side - 2 * r), m_look.cornerRadius, m_look.cornerRadius);
        painter.fillPath(path, m_look.color);
    }
    const std::vector<float> kernel = gaussianKernel(sigmaFor(m_look.blurRadius), r);
    return QPixmap::fromImage(blurPass(blurPass(shape, kernel, true), kernel, false));
}

QRegion EditorShadow::hiddenByCaster() const
{
    if (!m_look.opaqueCaster || !m_caster)
        return {};
    // The caster's body without its rounded corners, where the shadow shows through.
    const QRect body(m_caster->geometry().translated(-pos()));
    const int corner = int(std::ceil(m_look.cornerRadius)) + 1;
    return QRegion(body.adjusted(corner, 0, -corner, 0)) + QRegion(body.adjusted(0, corner, 0, -corner));
}

void EditorShadow::paintEvent(QPaintEvent* event)
{
    // Typing in the editor above repaints only its text; none of that shows
    // any shadow, so nothing is drawn.
    const QRegion visible = event->region() - hiddenByCaster();
    if (visible.isEmpty())
        return;
    // The frame is drawn from the tile once per size; a repaint (the text
    // typed above it, say) only copies the part asked for.
    if (m_tile.isNull())
        m_tile = makeTile(); // made on first sight: most editors are built long before they show
    const qreal ratio = devicePixelRatioF();
    if (m_frame.size() != size() * ratio) {
        m_frame = QPixmap(size() * ratio);
        m_frame.setDevicePixelRatio(ratio);
        m_frame.fill(Qt::transparent);
        QPainter frame(&m_frame);
        // A shadow narrower than two margins shares the tile's middle out between its halves.
        const int across = std::min(tileMargin(), width() / 2);
        const int down = std::min(tileMargin(), height() / 2);
        qDrawBorderPixmap(&frame, rect(), QMargins(across, down, across, down), m_tile);
    }
    QPainter painter(this);
    for (const QRect& part : visible)
        painter.drawPixmap(part, m_frame, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
}

} // namespace pellor
