#pragma once

#include "model/NotificationItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellor {

// A notification's title as runs of text, each in the primary or the
// secondary text colour: who did what, to whom, on which board.
class NotificationTitle {
public:
    struct Run {
        QString text;
        bool secondary = false;
        friend bool operator==(const Run&, const Run&) = default;
    };

    // `boardName` is the board's name already trimmed, none when the board is
    // unknown or unnamed. Empty runs are left out.
    static QList<Run> compose(const NotificationItem& item, const std::optional<QString>& boardName);
};

} // namespace pellor
