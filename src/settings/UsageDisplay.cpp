/*
 * Turns a quota's limit and usage into a level, and that level into a colour; the text is built
 * from the numbers directly.
 */
#include "settings/UsageDisplay.h"

#include "ui/Palette.h"
#include "ui/StatusColors.h"

namespace pellor {

UsageDisplay::Level UsageDisplay::level(qint64 limit, qint64 usage)
{
    // Zero and negative limits mean no limit; this also keeps the division below from dividing by
    // zero.
    if (limit < 1)
        return Level::noLimit;
    const double ratio = double(usage) / double(limit);
    // Boundaries belong to the upper level: 7 of 10 is high, 9 of 10 is full.
    if (ratio < 0.7)
        return Level::low;
    if (ratio < 0.9)
        return Level::high;
    return Level::full;
}

QColor UsageDisplay::tint(qint64 limit, qint64 usage)
{
    switch (level(limit, usage)) {
    case Level::noLimit:
        return Palette::accentColor();
    case Level::low:
        return StatusColors::systemGreen();
    case Level::high:
        return StatusColors::systemOrange();
    case Level::full:
        return Palette::systemRed();
    }
    return {};
}

QString UsageDisplay::text(qint64 limit, qint64 usage, const QString& unit)
{
    if (limit < 1)
        return QStringLiteral("%1 %2 in use").arg(usage).arg(usage == 1 ? unit : unit + u's');
    return QStringLiteral("%1/%2 in use").arg(usage).arg(limit);
}

} // namespace pellor
