/*
 * Turns a button's variant, the appearance and its state into finished colours, without keeping
 * anything between calls. colors() first picks a base colour, then lets the state choose the
 * alphas laid over it. A disabled button ignores pressed and hovering, and pressed outranks
 * hovering, so flags that are set together still give one look.
 */
#include "ui/ActionButtonStyle.h"

#include "ui/Palette.h"

namespace pellor {

namespace {

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

// Multiplies the alpha instead of replacing it, so a base that is already translucent stays so in
// proportion: alpha 0.5 at opacity 0.82 becomes 0.41.
QColor scaledAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

QColor ActionButtonStyle::primaryDark()
{
    return QColor(237, 128, 16);
}

QColor ActionButtonStyle::secondaryFillDark()
{
    return QColor(246, 223, 192);
}

QColor ActionButtonStyle::secondaryFillLight()
{
    return QColor::fromRgbF(0.36f, 0.38f, 0.42f);
}

ActionButtonStyle::Colors ActionButtonStyle::colors(Variant variant, AppAppearance scheme, State state,
                                                    const std::optional<QColor>& primaryActionColor)
{
    const bool dark = scheme == AppAppearance::dark;
    Colors colors;

    if (variant == Variant::Primary) {
        // A given action colour replaces the base in both appearances, but the state's opacity
        // still applies to it.
        const QColor base = primaryActionColor ? *primaryActionColor
                                               : (dark ? primaryDark() : Palette::accentColor(AppAppearance::light));
        const double fillOpacity = !state.enabled ? 0.32 : state.pressed ? 0.82 : state.hovering ? 0.76 : 0.68;
        colors.fill = scaledAlpha(base, fillOpacity);
        colors.text = white(state.enabled ? 0.9 : 0.65);
        colors.border = white(!state.enabled ? 0.25 : state.pressed ? 0.5 : 0.4);
        colors.hoverRing = white(0.9);
        return colors;
    }

    const QColor base = dark ? secondaryFillDark() : secondaryFillLight();
    const double fillOpacity = !state.enabled ? 0.35 : state.pressed ? 1.0 : state.hovering ? 0.94 : 0.87;
    colors.fill = scaledAlpha(base, fillOpacity);
    if (dark)
        colors.text = black(state.enabled ? 0.8 : 0.45);
    else
        colors.text = white(state.enabled ? 0.86 : 0.55);
    // Hovering has no step of its own here: the border stays at 0.65 and the ring marks the
    // pointer.
    const double borderOpacity = !state.enabled ? 0.35 : state.pressed ? 0.9 : 0.65;
    colors.border = dark ? black(borderOpacity) : white(borderOpacity);
    colors.hoverRing = dark ? black(0.75) : white(0.95);
    return colors;
}

} // namespace pellor
