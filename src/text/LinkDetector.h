#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace pellor {

// Finds links in plain text: addresses with a scheme ("https://", "pellor://",
// "mailto:"), "www." addresses, bare domains with a known top-level domain and
// e-mail addresses (as "mailto:"). Trailing punctuation and unbalanced closing
// brackets are left out of a match.
class LinkDetector {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;

        qsizetype end() const { return start + length; }
    };

    static QList<Match> detect(const QString& text);

    // Where markdown links "[label](target)" stand, label and target included.
    static QList<Match> markdownLinkSpans(const QString& text);
};

} // namespace pellor
