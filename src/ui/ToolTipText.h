#pragma once

#include <QString>

namespace pellor {

// Tool tips guess rich text from what they are given, so a name or an item's
// text that happens to look like markup would be rendered as markup. This
// turns such text into markup that shows it exactly as written.
class ToolTipText {
public:
    static QString plain(const QString& text);
};

} // namespace pellor
