#pragma once

#include "model/EntitlementsStatus.h"

#include <QString>

namespace pellor {

// One usage figure of the "Account Plan" card as the service reported it:
// whether it has a bar, how the bar is tinted and what its caption says.
// Nothing is computed beyond the fill ratio; "remaining" is the service's.
class UsageFigure {
public:
    enum class Tint {
        Green,  // below 75 %
        Orange, // from 75 % to below 95 %
        Red,    // from 95 %, a full or overdrawn quota included
    };

    explicit UsageFigure(const EntitlementsStatus& status)
        : m_status(status)
    {
    }

    // A limit of 0 or less means unlimited: no bar then.
    bool isUnlimited() const { return m_status.limit <= 0; }
    bool showsBar() const { return !isUnlimited(); }

    // The bar's fill, capped at full; the tint follows the uncapped ratio.
    double barFraction() const;
    double ratio() const;
    Tint tint() const;

    QString usageText() const;     // "<usage> in use"
    QString remainingText() const; // "Unlimited" or "<remaining> remaining"

    static Tint tintFor(double ratio);

private:
    EntitlementsStatus m_status;
};

} // namespace pellor
