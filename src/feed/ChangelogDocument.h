#pragma once

#include "feed/ChangelogEntry.h"

#include <QByteArray>
#include <QList>

namespace pellor {

// The changelog as published: one JSON object mapping each version text to
// its list of change lines. Entries come out newest first.
struct ChangelogDocument {
    QList<ChangelogEntry> entries;

    // Throws JsonDecodingError when the text is not JSON, not an object, or
    // any value is not a list of texts: nothing of such a document is used.
    static ChangelogDocument decode(const QByteArray& body);
};

} // namespace pellor
