/*
 * Gives each colour as a light and dark pair, chosen by the appearance passed in. Some colours are
 * derived from others by blending or by a new alpha, so changing a base colour such as the accent
 * or the system grey also changes those built on it. The stored appearance is separate state: the
 * colour methods here work from their argument and do not read it themselves.
 */
#include "ui/Palette.h"

#include <algorithm>

namespace pellor {

namespace {

AppAppearance currentAppearance = AppAppearance::dark;

bool isDark(AppAppearance appearance)
{
    return appearance == AppAppearance::dark;
}

// The light colour comes first, then the dark one; swapping them compiles without complaint.
QColor pick(AppAppearance appearance, const QColor& light, const QColor& dark)
{
    return isDark(appearance) ? dark : light;
}

// Both values run from 0 to 1: grey(0.28) is an opaque 71, 71, 71, and grey(0.0, 0.05) is black at
// 5 percent.
QColor grey(double white, double alpha = 1.0)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

const QColor darkText = QColor(224, 224, 224);

} // namespace

AppAppearance Palette::appearance()
{
    return currentAppearance;
}

void Palette::setAppearance(AppAppearance appearance)
{
    // Only stores the value. Nothing is repainted here, and colours fetched earlier stay as they
    // were.
    currentAppearance = appearance;
}

QColor Palette::primaryText(AppAppearance appearance)
{
    // The light label is asked for by name because the dark side does not use the system label: it
    // is an opaque 224 grey, not translucent white.
    return pick(appearance, systemLabel(AppAppearance::light), darkText);
}

QColor Palette::labelText(AppAppearance appearance)
{
    return pick(appearance, systemLabel(AppAppearance::light), darkText);
}

QColor Palette::mutedGrayText(AppAppearance appearance)
{
    // The label is translucent, so the blend moves alpha too: in the dark, 60 percent of the way
    // from 1 to 0.85 gives 0.91.
    return blended(systemGray(appearance), isDark(appearance) ? 0.60 : 0.40, systemLabel(appearance));
}

QColor Palette::softBlue(AppAppearance appearance)
{
    // In the dark, red goes from 10 to 59, a fifth of the way to 255, while blue is already full
    // and stays.
    return blended(systemBlue(appearance), isDark(appearance) ? 0.20 : 0.35, Qt::white);
}

QColor Palette::neutralFill(AppAppearance appearance)
{
    return pick(appearance, grey(0.88), grey(0.28));
}

QColor Palette::subtleFill(AppAppearance appearance)
{
    // Translucent black or white, so the fill shades whatever lies beneath it and its final colour
    // depends on that background.
    return pick(appearance, grey(0.0, 0.04), grey(1.0, 0.05));
}

QColor Palette::hoverFill(AppAppearance appearance)
{
    return pick(appearance, grey(0.0, 0.05), grey(1.0, 0.08));
}

QColor Palette::hairline(AppAppearance appearance)
{
    return pick(appearance, grey(0.0, 0.08), grey(1.0, 0.08));
}

QColor Palette::strongHairline(AppAppearance appearance)
{
    return pick(appearance, grey(0.0, 0.12), grey(1.0, 0.14));
}

QColor Palette::softShadow(AppAppearance appearance)
{
    return pick(appearance, grey(0.1, 0.35), grey(0.05, 0.55));
}

QColor Palette::accentFill(AppAppearance appearance)
{
    return withAlpha(controlAccent(appearance), isDark(appearance) ? 0.22 : 0.12);
}

QColor Palette::accentFillStrong(AppAppearance appearance)
{
    // Differs from accentFill() only in the dark, 0.24 against 0.22; in the light both are 0.12.
    return withAlpha(controlAccent(appearance), isDark(appearance) ? 0.24 : 0.12);
}

QColor Palette::accentStroke(AppAppearance appearance)
{
    return withAlpha(controlAccent(appearance), isDark(appearance) ? 0.45 : 0.25);
}

QColor Palette::accentColor(AppAppearance appearance)
{
    return pick(appearance, QColor(214, 108, 0), QColor(237, 128, 16));
}

QColor Palette::itemCardBackground(AppAppearance appearance)
{
    return pick(appearance, QColor(255, 255, 255), QColor(44, 44, 47));
}

QColor Palette::mainContentBackground(AppAppearance appearance)
{
    return pick(appearance, QColor(246, 246, 247), QColor(30, 30, 32));
}

QColor Palette::systemLabel(AppAppearance appearance)
{
    return pick(appearance, grey(0.0, 0.85), grey(1.0, 0.85));
}

QColor Palette::secondaryLabel(AppAppearance appearance)
{
    return pick(appearance, grey(0.0, 0.50), grey(1.0, 0.55));
}

QColor Palette::systemGray(AppAppearance appearance)
{
    return pick(appearance, QColor(142, 142, 147), QColor(152, 152, 157));
}

QColor Palette::systemBlue(AppAppearance appearance)
{
    return pick(appearance, QColor(0, 122, 255), QColor(10, 132, 255));
}

QColor Palette::systemRed(AppAppearance appearance)
{
    return pick(appearance, QColor(255, 59, 48), QColor(255, 69, 58));
}

QColor Palette::controlAccent(AppAppearance appearance)
{
    // The accent fills and strokes take their colour through here, so they follow accentColor().
    return accentColor(appearance);
}

QColor Palette::windowBackground(AppAppearance appearance)
{
    return pick(appearance, QColor(236, 236, 236), QColor(37, 37, 40));
}

QColor Palette::linkColor(AppAppearance appearance)
{
    return softBlue(appearance);
}

QColor Palette::blended(const QColor& base, double fraction, const QColor& toward)
{
    // An invalid base comes back invalid, and an invalid target leaves the base unchanged.
    if (!base.isValid())
        return base;
    if (!toward.isValid())
        return base;
    // Clamped so that the mix stays between the two colours: 0 gives the base, 1 the target.
    const double f = std::clamp(fraction, 0.0, 1.0);
    const QColor from = base.toRgb();
    const QColor to = toward.toRgb();
    auto mix = [f](float a, float b) { return float(a + (b - a) * f); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QColor Palette::withAlpha(QColor color, double alpha)
{
    // Replaces the colour's alpha, it does not multiply it: a half-transparent colour given 0.22
    // ends at 0.22, not 0.11. The colour is passed by value, so the caller's own is untouched.
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace pellor
