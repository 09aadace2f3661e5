#pragma once

#include "model/BoardUser.h"

#include <QString>

namespace pellor {

// What the card opened from a mention shows of a member: a name and the
// initials drawn when there is no picture.
class MentionCard {
public:
    // The trimmed display name, or the e-mail local part without one.
    static QString displayName(const BoardUser& user);

    // First letters of the first two words of the display name, upper-cased;
    // without a name, the first two characters of the e-mail local part.
    static QString initials(const BoardUser& user);
};

} // namespace pellor
