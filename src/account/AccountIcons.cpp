#include "account/AccountIcons.h"

#include "ui/Icons.h"

// Resources of a static library are registered by hand, once.
static void initAccountIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(account_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace pellor {

QPixmap AccountIcons::pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio)
{
    initAccountIconResources();
    return Icons::pixmap(name, size, tint, devicePixelRatio);
}

} // namespace pellor
