/*
 * Each style goes through sized(), which copies the application font at the time of the call and
 * changes only point size and weight, so the family follows the application.
 */
#include "account/AccountFonts.h"

#include <QApplication>

namespace pellor {

QFont AccountFonts::sized(qreal pointSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QFont AccountFonts::body(QFont::Weight weight)
{
    return sized(10.5, weight);
}

QFont AccountFonts::headline()
{
    return sized(11, QFont::DemiBold);
}

QFont AccountFonts::callout(QFont::Weight weight)
{
    return sized(9.5, weight);
}

QFont AccountFonts::caption(QFont::Weight weight)
{
    return sized(8, weight);
}

} // namespace pellor
