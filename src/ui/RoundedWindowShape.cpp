/*
 * Gives a top-level window its rounded outline in one of two ways: with compositing the mask is
 * cleared and transparency shapes the corners, otherwise the window is masked to a rounded
 * polygon. The check is made anew on each apply, so a compositor that starts or stops is noticed
 * at the next call.
 */
#include "ui/RoundedWindowShape.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

#include <xcb/xcb.h>

namespace pellor {

bool RoundedWindowShape::isComposited()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true; // not on an X server (offscreen, Wayland)
    // A compositing manager owns the selection "_NET_WM_CM_S<screen>".
    static const char name[] = "_NET_WM_CM_S0";
    // The 1 asks for the atom only if it exists already. A missing atom means nobody has used the
    // name, so no manager can own the selection. Replies are allocated by xcb and must be freed
    // here.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return composited;
}

void RoundedWindowShape::apply(QWidget* window, double cornerRadius)
{
    if (!window || !window->isWindow())
        return;
    if (isComposited()) {
        // Removes a mask left from a call made while no compositor was running.
        window->clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(window->rect()), cornerRadius, cornerRadius);
    window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace pellor
