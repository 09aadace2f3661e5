/*
 * Copies the build's constants into a config; the token is always set, even when blank, and the
 * flush interval keeps its 60-second default.
 */
#include "persistence/AnalyticsConfig.h"

#include "BuildConfig.h"

namespace pellor {

AnalyticsConfig AnalyticsConfig::fromBuild()
{
    AnalyticsConfig config;
    config.token = QString::fromUtf8(build::analyticsToken);
    config.endpoint = QUrl(QString::fromUtf8(build::analyticsUrl));
    config.appVersion = QString::fromUtf8(build::version);
    config.appBuild = QString::fromUtf8(build::buildNumber);
    return config;
}

} // namespace pellor
