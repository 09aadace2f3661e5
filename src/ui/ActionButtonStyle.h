#pragma once

#include "persistence/AppAppearance.h"

#include <QColor>
#include <QSize>

#include <optional>

namespace pellor {

// The look of the app's push buttons: a primary (orange by default) and a
// secondary (cream on dark) variant, with hover, pressed and disabled looks.
// Only the colours and measures live here; ActionButton paints them.
class ActionButtonStyle {
public:
    enum class Variant {
        Primary,
        Secondary,
    };

    struct State {
        bool enabled = true;
        bool pressed = false;
        bool hovering = false;
    };

    // Every colour carries its final alpha. The hover ring is drawn only
    // while the pointer is over the button (enabled or not).
    struct Colors {
        QColor fill;
        QColor text;
        QColor border;
        QColor hoverRing;
    };

    static Colors colors(Variant variant, AppAppearance scheme, State state,
                         const std::optional<QColor>& primaryActionColor = std::nullopt);

    static QColor primaryDark();        // (237, 128, 16)
    static QColor secondaryFillDark();  // (246, 223, 192)
    static QColor secondaryFillLight(); // (0.36, 0.38, 0.42)

    static constexpr int fontPointSize = 12;
    static constexpr int horizontalPadding = 12;
    static constexpr QSize minimumSize{94, 29};
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal borderWidth = 1;
    static constexpr qreal hoverRingWidth = 2;
    static constexpr qreal pressedScale = 0.97;
    static constexpr int pressAnimationMs = 120;
};

} // namespace pellor
