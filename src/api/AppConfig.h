#pragma once

#include <QString>

class QSettings;

namespace pellor {

// The addresses the app talks to. Each starts from the value fixed at build
// time and can be overridden in the settings file under the "config" group
// ("config/apiBaseUrl" and so on); tests build their own.
struct AppConfig {
    QString apiBaseUrl;       // scheme and host (and port), no trailing "/"
    QString changelogUrl;
    QString movieSiteDomain;
    QString updateFeedUrl;
    QString analyticsUrl;

    // The build-time values, untouched.
    static AppConfig defaults();

    // The build-time values with any valid override from `settings` applied.
    // An override that is not an http(s) address (or, for the domain, not a
    // plain host name) is ignored, so a typo cannot point the app elsewhere.
    static AppConfig fromSettings(const QSettings& settings);

    // The app's own settings file (organisation "net.pellor").
    static AppConfig load();
};

} // namespace pellor
