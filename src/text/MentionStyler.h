#pragma once

#include "model/BoardUser.h"
#include "text/MentionRange.h"
#include "text/StyledText.h"

#include <QList>

namespace pellor {

// Marks every "@name" that names a board member (by the local part of its
// e-mail, in any case) and records where it stands.
class MentionStyler {
public:
    static QList<MentionRange> applyMentions(StyledText& text, const QList<BoardUser>& members);
};

} // namespace pellor
