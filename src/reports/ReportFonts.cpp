#include "reports/ReportFonts.h"

#include <QApplication>

namespace pellor {

QFont ReportFonts::sized(qreal pointSize, QFont::Weight weight)
{
    // Sizes are given in the design's points and drawn a touch larger, which
    // reads the same on this desktop's denser default type.
    QFont font = QApplication::font();
    font.setPixelSize(qRound(pointSize * 1.1));
    font.setWeight(weight);
    return font;
}

QFont ReportFonts::title()
{
    return sized(22, QFont::DemiBold);
}

QFont ReportFonts::headline()
{
    return sized(13, QFont::DemiBold);
}

QFont ReportFonts::subheadline()
{
    return sized(11);
}

QFont ReportFonts::caption()
{
    return sized(10);
}

QFont ReportFonts::caption2()
{
    return sized(10);
}

} // namespace pellor
