/*
 * Keeps the busy state in a dynamic property on the button itself and lets an event filter
 * withhold clicks, shortcuts and activating keys while that property is true. The filter is made
 * the first time a button turns busy and then stays as its child; it reads the property at each
 * event, so ending the busy state needs no removal.
 */
#include "ui/BusyButton.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace pellor {

namespace {

constexpr const char* busyProperty = "pellorBusy";

// The keys a button acts on; Tab and the others still move the focus on.
bool activates(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

} // namespace

BusyButton::BusyButton(QAbstractButton* button)
    : QObject(button)
{
    button->installEventFilter(this);
}

void BusyButton::setBusy(QAbstractButton* button, bool busy)
{
    // An unset property reads as false, so clearing a button that was never busy ends here and
    // makes no filter.
    if (isBusy(button) == busy)
        return;
    if (!button->findChild<BusyButton*>(QString(), Qt::FindDirectChildrenOnly))
        new BusyButton(button);
    button->setProperty(busyProperty, busy);
    // A press begun before the work started ends here, with no click.
    if (busy)
        button->setDown(false);
    // Changing a dynamic property does not repaint the widget.
    button->update();
}

bool BusyButton::isBusy(const QWidget* button)
{
    return button && button->property(busyProperty).toBool();
}

bool BusyButton::looksEnabled(const QWidget* button)
{
    return button->isEnabled() && !isBusy(button);
}

bool BusyButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!isBusy(static_cast<QWidget*>(watched)))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return activates(static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

} // namespace pellor
