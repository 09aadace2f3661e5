/*
 * Works out the status colours afresh at each call by darkening a base colour, so a change of
 * appearance shows the next time one is asked for.
 */
#include "ui/StatusColors.h"

#include "ui/Palette.h"

namespace pellor {

QColor StatusColors::done()
{
    return shadowed(systemGreen(), 0.38);
}

QColor StatusColors::inProgress()
{
    return shadowed(systemOrange(), 0.26);
}

QColor StatusColors::todo()
{
    return shadowed(Palette::systemBlue(), 0.18);
}

QColor StatusColors::forStatus(ItemStatus status)
{
    // Without a default, the compiler can warn when a new status has no case.
    switch (status) {
    case ItemStatus::todo:
        return todo();
    case ItemStatus::inProgress:
        return inProgress();
    case ItemStatus::done:
        return done();
    }
    // Reached only by a value that matches no case above.
    return todo();
}

QColor StatusColors::systemGreen()
{
    // Any appearance other than light takes the second colour.
    return Palette::appearance() == AppAppearance::light ? QColor(52, 199, 89) : QColor(48, 209, 88);
}

QColor StatusColors::systemOrange()
{
    return Palette::appearance() == AppAppearance::light ? QColor(255, 149, 0) : QColor(255, 159, 10);
}

QColor StatusColors::systemPurple()
{
    return Palette::appearance() == AppAppearance::light ? QColor(175, 82, 222) : QColor(191, 90, 242);
}

QColor StatusColors::systemYellowGreen()
{
    // The same in every appearance, unlike its neighbours.
    return QColor::fromHsvF(0.18f, 0.65f, 0.8f, 1.0f);
}

QColor StatusColors::shadowed(const QColor& color, double level)
{
    return Palette::blended(color, level, Qt::black);
}

} // namespace pellor
