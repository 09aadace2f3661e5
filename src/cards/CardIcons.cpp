#include "cards/CardIcons.h"

#include "ui/Icons.h"

// Resources of a static library are registered by hand, once.
static void initCardIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(cards_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace pellor {

QPixmap CardIcons::pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio)
{
    initCardIconResources();
    return Icons::pixmap(name, size, tint, devicePixelRatio);
}

QIcon CardIcons::icon(const QString& name, const QColor& tint)
{
    initCardIconResources();
    return Icons::icon(name, tint);
}

} // namespace pellor
