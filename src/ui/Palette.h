#pragma once

#include "persistence/AppAppearance.h"

#include <QColor>

namespace pellor {

// The shared colours of the interface. Each has a light and a dark value;
// the overloads without an argument answer for the appearance the app draws
// in now, so views need no appearance code of their own (they read the
// colour again when they paint).
class Palette {
public:
    // The appearance views draw in; the appearance controller keeps it.
    static AppAppearance appearance();
    static void setAppearance(AppAppearance appearance);

    static QColor primaryText(AppAppearance appearance = Palette::appearance());
    static QColor labelText(AppAppearance appearance = Palette::appearance());
    static QColor mutedGrayText(AppAppearance appearance = Palette::appearance());
    static QColor softBlue(AppAppearance appearance = Palette::appearance());
    static QColor neutralFill(AppAppearance appearance = Palette::appearance());
    static QColor subtleFill(AppAppearance appearance = Palette::appearance());
    static QColor hoverFill(AppAppearance appearance = Palette::appearance());
    static QColor hairline(AppAppearance appearance = Palette::appearance());
    static QColor strongHairline(AppAppearance appearance = Palette::appearance());
    static QColor softShadow(AppAppearance appearance = Palette::appearance());
    static QColor accentFill(AppAppearance appearance = Palette::appearance());
    static QColor accentFillStrong(AppAppearance appearance = Palette::appearance());
    static QColor accentStroke(AppAppearance appearance = Palette::appearance());

    // The app's own named colours.
    static QColor accentColor(AppAppearance appearance = Palette::appearance());
    static QColor itemCardBackground(AppAppearance appearance = Palette::appearance());
    static QColor mainContentBackground(AppAppearance appearance = Palette::appearance());

    // Our stand-ins for the desktop's system colours.
    static QColor systemLabel(AppAppearance appearance = Palette::appearance());
    static QColor secondaryLabel(AppAppearance appearance = Palette::appearance());
    static QColor systemGray(AppAppearance appearance = Palette::appearance());
    static QColor systemBlue(AppAppearance appearance = Palette::appearance());
    static QColor systemRed(AppAppearance appearance = Palette::appearance());
    static QColor controlAccent(AppAppearance appearance = Palette::appearance());
    static QColor windowBackground(AppAppearance appearance = Palette::appearance());
    static QColor linkColor(AppAppearance appearance = Palette::appearance());

    // `fraction` of `toward` mixed into `base`, alpha included.
    static QColor blended(const QColor& base, double fraction, const QColor& toward);
    static QColor withAlpha(QColor color, double alpha);
};

} // namespace pellor
