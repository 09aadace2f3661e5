#pragma once

#include <QMetaType>
#include <QString>

namespace pellor {

// Item counts of a board, or of several boards summed field by field.
struct OverallBoardProgress {
    qint64 total = 0;
    qint64 done = 0;
    qint64 inProgress = 0;
    qint64 todo = 0;

    // `part` of `total` as a whole percentage, halves rounded away from zero,
    // never clamped ("150%" is possible). "0%" when the total is below 1.
    static QString percentText(qint64 total, qint64 part);

    OverallBoardProgress& operator+=(const OverallBoardProgress& other);
    friend bool operator==(const OverallBoardProgress&, const OverallBoardProgress&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::OverallBoardProgress)
