#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// The one date form on the wire: internet date-time, "2025-03-01T10:00:00Z".
// Both functions are pure and keep no state, so any thread may call them.
class WireDate {
public:
    // Always UTC with "Z" and whole seconds: the sub-second part is dropped,
    // never rounded. An invalid date gives the empty text.
    static QString format(const QDateTime& instant);

    // Accepts "Z" or a numeric offset "+hh:mm" / "-hh:mm" and returns the
    // instant in UTC. Fractional seconds, a missing time or a missing zone,
    // lower-case separators and anything around the text are refused.
    static std::optional<QDateTime> parse(QStringView text);
};

} // namespace pellor
