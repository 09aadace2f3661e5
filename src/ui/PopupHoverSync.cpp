/*
 * Brings hover states up to date in the windows beneath a popup after it closes. An
 * application-wide event filter keeps the last entered widget outside popups in m_hovered, and a
 * popup's hide queues resync. That compares the parent chain of m_hovered with the chain now under
 * the pointer and sends leave and enter events for the difference. The sent events pass through
 * the same filter, so they also change m_hovered along the way.
 */
#include "ui/PopupHoverSync.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace pellor {

namespace {

bool isInPopup(const QWidget* widget)
{
    return widget->window()->windowType() == Qt::Popup;
}

// The widget and its parents within its window, innermost first.
QList<QWidget*> chainOf(QWidget* widget)
{
    QList<QWidget*> chain;
    for (QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget())
        chain.append(at);
    return chain;
}

} // namespace

PopupHoverSync::PopupHoverSync(QObject* parent)
    : QObject(parent)
{
}

void PopupHoverSync::install()
{
    // The instance belongs to the application object; the QPointer clears when it is destroyed
    // with it, so a later application object can get its own filter.
    static QPointer<PopupHoverSync> installed;
    if (installed || !qApp)
        return;
    installed = new PopupHoverSync(qApp);
    qApp->installEventFilter(installed);
}

bool PopupHoverSync::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter sees events of objects that are not widgets too, and the cast below is
    // valid for widgets only.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
        // Enters arrive outermost first, so the last one names the innermost widget.
        if (!isInPopup(widget))
            m_hovered = widget;
        break;
    case QEvent::Leave:
        // A parent stays entered while the pointer is in its child and gets no new enter when the
        // pointer comes back out, so the child's leave hands the hover up to it.
        if (widget == m_hovered)
            m_hovered = widget->isWindow() ? nullptr : widget->parentWidget();
        break;
    case QEvent::Hide:
        // Several popups closing in one turn, such as a menu with its submenu, share a single
        // resync.
        if (widget->isWindow() && widget->windowType() == Qt::Popup && !m_pending) {
            m_pending = true;
            // After the popup has let go of the pointer, and after what its closing set off.
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                resync();
            });
        }
        break;
    default:
        break;
    }
    return false;
}

void PopupHoverSync::resync()
{
    // The popup still open holds the pointer; its own hide will queue another resync.
    if (QApplication::activePopupWidget())
        return;
    const QPoint global = QCursor::pos();
    QWidget* under = QApplication::widgetAt(global);
    if (under && isInPopup(under))
        under = nullptr;
    // Both chains are taken before anything is sent, as the leaves below alter m_hovered. Going
    // from a button in a toolbar to a label in the same window, button and toolbar get a leave,
    // the label an enter, and the shared window neither.
    const QList<QWidget*> before = chainOf(m_hovered);
    const QList<QWidget*> after = chainOf(under);
    for (QWidget* widget : before) {
        if (after.contains(widget))
            continue;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
        // Widgets with this attribute follow hover events as well, so they get a hover leave too;
        // (-1, -1) lies outside the widget.
        if (widget->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(global), widget->mapFromGlobal(QPointF(global)));
            QApplication::sendEvent(widget, &hoverLeave);
        }
    }
    // Set directly because no enter follows when the pointer is over nothing or over a parent that
    // was already entered.
    m_hovered = under;
    if (!under)
        return;
    // Outermost first, the order the filter counts on to end with the innermost widget.
    for (auto it = after.crbegin(); it != after.crend(); ++it) {
        if (before.contains(*it))
            continue;
        const QPointF local = (*it)->mapFromGlobal(QPointF(global));
        QEnterEvent enter(local, local, QPointF(global));
        QApplication::sendEvent(*it, &enter);
    }
    const QPointF local = under->mapFromGlobal(QPointF(global));
    // A hover, never a drag: the press that closed the popup went to the popup.
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                     QApplication::keyboardModifiers());
    QApplication::sendEvent(under, &move);
}

} // namespace pellor
