#pragma once

#include <QColor>

#include <optional>

class QWidget;

namespace pellor {

// A colour a container hands down to every primary ActionButton inside it,
// the way an environment value reaches the views below it.
class PrimaryActionColor {
public:
    // An absent colour removes the container's own setting.
    static void set(QWidget* container, const std::optional<QColor>& color);
    // The colour set on the widget itself or its nearest ancestor that has one.
    static std::optional<QColor> resolve(const QWidget* widget);
};

} // namespace pellor
