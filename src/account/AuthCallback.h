#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pellor {

// Reads the browser's sign-in callback, "pellor://auth/callback?ott=…".
//
// The checks run on the URL's raw text: a parsed QUrl lower-cases the scheme
// and host, which would let "Pellor://Auth/…" through, and folds "ott" (no
// value) into "ott=" (an empty value), which must stay apart.
struct AuthCallback {
    // The one-time token of a well-formed callback: scheme exactly "pellor",
    // host exactly "auth", path exactly "/callback", at least one query item,
    // and the first item named "ott" carrying a value (an empty one counts).
    // Names and values are percent-decoded; later "ott" items are never read.
    static std::optional<QString> oneTimeToken(QStringView url);
};

} // namespace pellor
