#pragma once

class QMessageBox;

namespace pellor {

// A message box dressed as the app's own alerts: no title bar from the
// window manager, a hairline edge, the window background, and its texts
// shown as written.
class AlertChrome {
public:
    // Call before the box is shown.
    static void apply(QMessageBox& box);
};

} // namespace pellor
