#pragma once

#include "model/ItemStatus.h"

#include <QColor>
#include <QString>

namespace pellor {

// The colours each status is drawn in (tabs, tints, reports), and the desktop colours they
// are made from: green, orange and blue darkened (Done by 38 %, In Progress
// by 26 %, Todo by 18 %) so the three read as one calm family.
class StatusColors {
public:
    static QColor done();
    static QColor inProgress();
    static QColor todo();
    static QColor forStatus(ItemStatus status);

    static QColor systemGreen();
    static QColor systemOrange();
    static QColor systemPurple();
    static QColor systemYellowGreen(); // hue 0.18, saturation 0.65, brightness 0.8

    // The colour moved toward black by `level` (0 keeps it, 1 gives black).
    static QColor shadowed(const QColor& color, double level);
};

} // namespace pellor
