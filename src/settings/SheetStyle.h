#pragma once

class QDialog;
class QLineEdit;
class QWidget;

namespace pellor {

// The shared look of the new-board and join-board sheets.
class SheetStyle {
public:
    // A borderless text field on a softly filled, outlined rounded rectangle.
    static void styleField(QLineEdit* field);
    // Window-modal over `parent`, frameless with a hairline edge, exactly
    // `width` wide, on the window colour.
    static void prepareSheet(QDialog* sheet, int width);
    static constexpr int sheetWidth = 340;
};

} // namespace pellor
