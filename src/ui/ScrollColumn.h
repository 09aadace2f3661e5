#pragma once

class QScrollArea;
class QWidget;

namespace pellor {

// A scrolling column: `content` in a frameless vertical scroll area that
// fills `host` and leaves the background to the window. Settings tabs and
// the account window are made this way.
class ScrollColumn {
public:
    // Returns the scroll area, owned by `host`.
    static QScrollArea* install(QWidget* host, QWidget* content);

    // Lets the window's keyboard focus rest on `column` until the user moves
    // it: a window that opens so, or a column whose focused control went with
    // nothing in its place, takes the next key in a place where no key acts
    // on anything. Space and Page Down page down, Shift+Space and
    // Page Up page back, the arrows scroll; Tab goes on to the first control.
    static void restFocusOn(QScrollArea* column);

    // Keeps the control with the window's focus in view when the column's
    // height changes under it (a part above it made anew and grown, the
    // window made shorter): the keys never act on a control out of sight.
    static void keepFocusInView(QScrollArea* column);
};

} // namespace pellor
