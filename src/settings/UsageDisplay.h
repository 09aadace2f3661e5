#pragma once

#include <QColor>
#include <QString>

namespace pellor {

// The usage card's words and colours for one quota.
class UsageDisplay {
public:
    // The accent colour without a limit; green below 70 % of it, orange
    // below 90 %, red from there (a full or over-full quota included).
    static QColor tint(qint64 limit, qint64 usage);
    enum class Level { noLimit, low, high, full };
    static Level level(qint64 limit, qint64 usage);
    // "<usage>/<limit> in use", or "<usage> <unit>(s) in use" without a limit.
    static QString text(qint64 limit, qint64 usage, const QString& unit);
};

} // namespace pellor
