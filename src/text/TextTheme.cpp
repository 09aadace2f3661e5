/*
 * Resolves colour roles to the theme's own colours and supplies the default base font, the
 * system's general font at 16 points.
 */
#include "text/TextTheme.h"

#include <QFontDatabase>

namespace pellor {

QColor TextTheme::color(ColorRole role) const
{
    switch (role) {
    case ColorRole::Label:
        return label;
    case ColorRole::PrimaryText:
        return primaryText;
    case ColorRole::CodeAccent:
        return codeAccent;
    case ColorRole::Link:
        return link;
    case ColorRole::SecondaryText:
        return secondaryText;
    }
    // All five roles return above; only a value outside the enum arrives here.
    return label;
}

QFont TextTheme::defaultBaseFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(16.0);
    return font;
}

} // namespace pellor
