#pragma once

#include <QString>
#include <QUrl>

namespace pellor {

// What one check of the version feed found.
struct UpdateCheckResult {
    enum class Kind { upToDate, available, failed };

    Kind kind = Kind::failed;
    QString latestVersion; // as the feed gave it; empty when the check failed
    QUrl downloadPage;     // only when an update is available
    QString errorText;     // only when the check failed

    static UpdateCheckResult upToDate(const QString& latestVersion);
    static UpdateCheckResult available(const QString& latestVersion, const QUrl& downloadPage);
    static UpdateCheckResult failed(const QString& errorText);
};

} // namespace pellor
