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
};

} // namespace pellor
