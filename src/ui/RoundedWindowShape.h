#pragma once

class QWidget;

namespace pellor {

// Top-level panels drawn with rounded corners leave their corners clear for
// the window system to blend. Without a compositing manager the X server
// shows those corners black, so there the window is cut to its rounded
// shape instead (with hard edges, which is the best it can do then).
class RoundedWindowShape {
public:
    // Call whenever the window is shown or resized.
    static void apply(QWidget* window, double cornerRadius);
    // True where translucent windows are blended: a compositing manager runs
    // on X11, and always on other window systems.
    static bool isComposited();
};

} // namespace pellor
