#pragma once

#include "text/TextAttributes.h"

#include <QColor>
#include <QFont>

namespace pellor {

// What the document builder needs to turn roles into looks. The renderer
// widget fills it from the app's palette; the defaults suit the dark look.
struct TextTheme {
    QFont baseFont = defaultBaseFont();
    QColor label = QColor(255, 255, 255, 217);
    QColor primaryText = QColor(0xE6, 0xE6, 0xE6);
    QColor codeAccent = QColor(255, 69, 58, 191);
    QColor link = QColor(0x4C, 0x9A, 0xFF);
    QColor secondaryText = QColor(0xA0, 0xA0, 0xA8);
    QColor badgeFill = QColor(255, 255, 255, 38);

    QColor color(ColorRole role) const;
    static QFont defaultBaseFont();
};

} // namespace pellor
