#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace pellor {

// The app's icons plus the few only cards and the assignee picker use,
// bundled with them and drawn through the app's own icon renderer.
class CardIcons {
public:
    static QPixmap pixmap(const QString& name, const QSize& size, const QColor& tint, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& name, const QColor& tint = QColor());
};

} // namespace pellor
