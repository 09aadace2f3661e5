/*
 * Builds the three outcomes of an update check, each filling just the fields that belong to its
 * kind and leaving the others empty.
 */
#include "app/UpdateCheckResult.h"

namespace pellor {

UpdateCheckResult UpdateCheckResult::upToDate(const QString& latestVersion)
{
    return {Kind::upToDate, latestVersion, {}, {}};
}

UpdateCheckResult UpdateCheckResult::available(const QString& latestVersion, const QUrl& downloadPage)
{
    return {Kind::available, latestVersion, downloadPage, {}};
}

UpdateCheckResult UpdateCheckResult::failed(const QString& errorText)
{
    return {Kind::failed, {}, {}, errorText};
}

} // namespace pellor
