/*
 * Attaches an optional colour to a container as a dynamic property and finds it again by walking
 * up the parents, so an inner container's colour wins over an outer one's.
 */
#include "ui/PrimaryActionColor.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace pellor {

namespace {
constexpr const char* propertyName = "pellor.primaryActionColor";

// Descendants at any depth may resolve their colour from this container, so they are repainted
// along with it.
void repaintTree(QWidget* widget)
{
    widget->update();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}
} // namespace

void PrimaryActionColor::set(QWidget* container, const std::optional<QColor>& color)
{
    if (!container)
        return;
    // An invalid QVariant removes the dynamic property, which lets resolve go on to the next
    // ancestor.
    container->setProperty(propertyName, color ? QVariant(*color) : QVariant());
    repaintTree(container);
}

std::optional<QColor> PrimaryActionColor::resolve(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(propertyName);
        if (value.isValid())
            return value.value<QColor>();
    }
    return std::nullopt;
}

} // namespace pellor
