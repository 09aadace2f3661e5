/*
 * Turns reported usage and limit into a fill share, a tint and captions. Both divisions come after
 * the unlimited check, which keeps a zero or negative limit out of the divisor.
 */
#include "account/UsageFigure.h"

#include <algorithm>

namespace pellor {

double UsageFigure::ratio() const
{
    if (isUnlimited())
        return 0;
    return double(m_status.usage) / double(m_status.limit);
}

double UsageFigure::barFraction() const
{
    if (isUnlimited())
        return 0;
    // Usage above the limit fills the bar exactly, and negative usage clamps to empty.
    return std::clamp(double(std::min(m_status.usage, m_status.limit)) / double(m_status.limit), 0.0, 1.0);
}

UsageFigure::Tint UsageFigure::tintFor(double ratio)
{
    if (ratio < 0.75)
        return Tint::Green;
    if (ratio < 0.95)
        return Tint::Orange;
    return Tint::Red;
}

UsageFigure::Tint UsageFigure::tint() const
{
    // Uncapped: 19 of 20 gives 0.95 and is already red.
    return tintFor(ratio());
}

QString UsageFigure::usageText() const
{
    return QStringLiteral("%1 in use").arg(m_status.usage);
}

QString UsageFigure::remainingText() const
{
    if (isUnlimited())
        return QStringLiteral("Unlimited");
    return QStringLiteral("%1 remaining").arg(m_status.remaining);
}

} // namespace pellor
