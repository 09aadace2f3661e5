#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pellor {

// The icons only the account views use, bundled with them and drawn through
// the app's own icon renderer, so they look like every other icon.
class AccountIcons {
public:
    static QPixmap pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio = 1.0);
};

} // namespace pellor
