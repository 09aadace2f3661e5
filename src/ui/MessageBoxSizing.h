#pragma once

class QMessageBox;

namespace pellor {

// A message box sizes itself by its text alone, so a window manager that
// draws the title in the frame cuts a title longer than the text is wide.
class MessageBoxSizing {
public:
    // Makes the box at least wide enough for its window title and the frame's buttons.
    static void fitTitle(QMessageBox& box);
    static int titleWidth(const QMessageBox& box);
};

} // namespace pellor
