#pragma once

#include <QDateTime>
#include <QString>

namespace pellor {

// How long ago (or how far ahead) a moment is, in short units: "5 min. ago",
// "2 hr. ago", "3 days ago", "in 1 wk.".
class RelativeTimeText {
public:
    static QString format(const QDateTime& moment, const QDateTime& now = QDateTime::currentDateTimeUtc());
};

} // namespace pellor
