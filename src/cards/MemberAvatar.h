#pragma once

#include "model/BoardUser.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace pellor {

// Paints a member's round avatar: the picture from their address once it has
// loaded (fetched once, kept in memory, http and https only, no credentials),
// else their initials on a grey disc, which also stays when loading fails.
class MemberAvatar {
public:
    struct Look {
        QFont font;          // the initials' font
        QColor fill;         // the disc behind the initials
        QColor text;         // the initials
    };

    static void paint(QPainter& painter, const QRectF& circle, const BoardUser& member, const QString& initials,
                      const Look& look);
};

} // namespace pellor
