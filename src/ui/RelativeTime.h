#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace pellor {

// How long ago (or how far ahead) a moment is, in the largest whole unit
// from seconds to years, as ICU words it for the locale: "5 min. ago",
// "in 2 days" (short), or "5 minutes ago" (full). Under a second is "now".
class RelativeTime {
public:
    enum class Style { Short, Full };

    static QString text(const QDateTime& moment, Style style,
                        const QDateTime& now = QDateTime::currentDateTimeUtc(), const QLocale& locale = QLocale());
};

} // namespace pellor
