#pragma once

class QWidget;

namespace pellor {

// The scrolling column every settings tab is: `content` in a frameless
// vertical scroll area that fills `tab` and leaves the background to the window.
class TabScrollArea {
public:
    static void install(QWidget* tab, QWidget* content);
};

} // namespace pellor
