/*
 * Filters key presses sent to one window and closes it on a match, and the window owns the filter
 * as its child.
 */
#include "ui/WindowCloseKeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace pellor {

void WindowCloseKeys::install(QWidget* window)
{
    // The child found here marks a window already served, so repeated installs leave one filter.
    if (!window || window->findChild<WindowCloseKeys*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new WindowCloseKeys(window));
}

bool WindowCloseKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped because the comparisons below need exact modifiers: Ctrl+Shift+W
    // does not match.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool escape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool closeWindow = key->key() == Qt::Key_W && modifiers == Qt::ControlModifier;
    if (!escape && !closeWindow)
        return false;
    static_cast<QWidget*>(watched)->close();
    return true;
}

} // namespace pellor
