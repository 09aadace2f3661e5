#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

namespace pellor {

// The app's own icons, by name ("board", "bell", "plus", ...), drawn from the
// SVG files bundled with the app at whatever size they are asked for.
class Icons {
public:
    // An unknown name gives a null icon. A valid `tint` recolours every
    // stroke; otherwise the icon keeps its light grey for the dark look.
    static QIcon icon(const QString& name, const QColor& tint = QColor());
    static QPixmap pixmap(const QString& name, const QSize& size, const QColor& tint = QColor(), qreal devicePixelRatio = 1.0);

    static QStringList names();
    static bool contains(const QString& name);
};

} // namespace pellor
