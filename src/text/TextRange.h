#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace pellor {

// A selection or a stretch of text in UTF-16 units. `location` is `notFound`
// when there is no selection at all.
struct TextRange {
    static constexpr qsizetype notFound = -1;

    qsizetype location = notFound;
    qsizetype length = 0;

    bool isNone() const { return location == notFound; }
    qsizetype end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

} // namespace pellor

Q_DECLARE_METATYPE(pellor::TextRange)
