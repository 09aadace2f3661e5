/*
 * Turns eases and springs into a duration in whole milliseconds and a Qt curve. Eases are built on
 * each call, while both kinds of spring go through one cache that stores the finished Motion under
 * a text key made from the parameters.
 */
#include "ui/Motion.h"

#include "ui/SpringCurve.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace pellor {

namespace {

int milliseconds(double seconds)
{
    // Rounds to the nearest instead of truncating, so a product just under a whole number does not
    // lose a millisecond.
    return int(std::lround(seconds * 1000));
}

// Springs are few and reused: each is worked out once, as finding where it
// comes to rest steps through its whole motion.
Motion cachedSpring(const QString& key, const std::function<SpringCurve()>& makeSpring)
{
    static QHash<QString, Motion> springs;
    const auto found = springs.constFind(key);
    if (found != springs.cend())
        return *found;
    const SpringCurve spring = makeSpring();
    const Motion motion{milliseconds(spring.settleSeconds()), spring.easingCurve()};
    springs.insert(key, motion);
    return motion;
}

} // namespace

Motion Motion::easeInOut(double seconds)
{
    return {milliseconds(seconds), QEasingCurve::InOutQuad};
}

Motion Motion::easeOut(double seconds)
{
    return {milliseconds(seconds), QEasingCurve::OutQuad};
}

Motion Motion::spring(double responseSeconds, double dampingFraction)
{
    // The letters keep the two kinds of spring apart in the shared cache: response 0.3 with
    // damping 0.8 gives "r0.3d0.8", while physical springs start with "m".
    return cachedSpring(QStringLiteral("r%1d%2").arg(responseSeconds).arg(dampingFraction),
                        [&] { return SpringCurve(responseSeconds, dampingFraction); });
}

Motion Motion::interpolatingSpring(double mass, double stiffness, double damping)
{
    return cachedSpring(QStringLiteral("m%1k%2c%3").arg(mass).arg(stiffness).arg(damping),
                        [&] { return SpringCurve::fromPhysics(mass, stiffness, damping); });
}

Motion Motion::standard()
{
    return easeInOut(0.25);
}

} // namespace pellor
