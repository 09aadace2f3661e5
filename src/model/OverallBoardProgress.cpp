#include "model/OverallBoardProgress.h"

#include <cmath>

namespace pellor {

QString OverallBoardProgress::percentText(qint64 total, qint64 part)
{
    if (total < 1)
        return QStringLiteral("0%");
    const double percent = static_cast<double>(part) / static_cast<double>(total) * 100.0;
    // std::llround rounds halves away from zero, which is what the reports show.
    return QString::number(std::llround(percent)) + u'%';
}

OverallBoardProgress& OverallBoardProgress::operator+=(const OverallBoardProgress& other)
{
    total += other.total;
    done += other.done;
    inProgress += other.inProgress;
    todo += other.todo;
    return *this;
}

} // namespace pellor
