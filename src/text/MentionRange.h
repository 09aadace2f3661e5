#pragma once

#include "model/BoardUser.h"

#include <QString>

namespace pellor {

// Where a mention stands in rendered text, "@" included (UTF-16 offsets).
struct MentionRange {
    qsizetype location = 0;
    qsizetype length = 0;
    QString handle; // the name after "@", lower-cased
    BoardUser user;

    bool contains(qsizetype position) const { return position >= location && position < location + length; }
    friend bool operator==(const MentionRange&, const MentionRange&) = default;
};

} // namespace pellor
