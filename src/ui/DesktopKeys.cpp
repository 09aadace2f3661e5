/*
 * Listens to the application's events through a filter on qApp, so the application object must
 * exist before a DesktopKeys is made. Key presses at the focus widget are turned into a button
 * click or a context menu event, and are consumed when one of these applies. Alt is only noted in
 * a flag, which isAltHeld reads through a pointer to the instance made last.
 */
#include "ui/DesktopKeys.h"

#include "ui/SheetOverlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>

namespace pellor {

namespace {

// Dialogs and sheets keep Return for their default action.
bool keepsReturnForItsDefault(const QWidget* widget)
{
    if (qobject_cast<QDialog*>(widget->window()))
        return true;
    // A sheet need not be a window of its own, so it is looked for among the widget and its
    // parents.
    for (const QWidget* ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const SheetOverlay*>(ancestor))
            return true;
    }
    return false;
}

bool pressesButton(QWidget* widget, const QKeyEvent& key)
{
    // The keypad's Enter carries KeypadModifier, which is therefore masked out; with Shift, Ctrl
    // or another modifier the key is left alone.
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || !button->isEnabled() || keepsReturnForItsDefault(button))
        return false;
    // A held key clicks once: its repeats are still consumed, but click nothing.
    if (!key.isAutoRepeat())
        button->click();
    return true;
}

bool opensContextMenu(QWidget* widget, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_F10 || key.modifiers() != Qt::ShiftModifier)
        return false;
    // Where the menu key would put it: at the text cursor, else the middle.
    const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() ? cursor.center() : widget->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(widget, &menu);
    return true;
}

DesktopKeys* installedKeys = nullptr;

} // namespace

DesktopKeys::DesktopKeys(QObject* parent)
    : QObject(parent)
{
    installedKeys = this;
    qApp->installEventFilter(this);
}

DesktopKeys::~DesktopKeys()
{
    // A newer instance may have taken the pointer over, and must keep it.
    if (installedKeys == this)
        installedKeys = nullptr;
}

bool DesktopKeys::isAltHeld()
{
    return installedKeys && installedKeys->m_altHeld;
}

void DesktopKeys::setAltHeld(bool held)
{
    if (m_altHeld == held)
        return;
    m_altHeld = held;
    // The flag itself repaints nothing, so the menu bars of the app's windows are asked to redraw
    // here.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>())
            bar->update();
    }
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt)
            setAltHeld(type == QEvent::KeyPress);
    } else if (type == QEvent::ApplicationDeactivate) {
        setAltHeld(false); // Alt+Tab away: the release comes to another program
    }
    // Events for other objects arrive here as well, and the cast below holds only for widgets.
    if (type != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Only where the key is first delivered, not again as it travels to the parents.
    if (widget != QApplication::focusWidget())
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    return pressesButton(widget, key) || opensContextMenu(widget, key);
}

} // namespace pellor
