/*
 * Builds the set of service addresses from build-time constants, then lays over them the entries
 * of the settings file that pass a check. load opens the store and fromSettings does the merging,
 * starting from defaults, so an absent or rejected entry leaves the build-time value standing.
 */
#include "api/AppConfig.h"

#include "BuildConfig.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <optional>

namespace pellor {

namespace {

// A missing key and a blank value both come back as nullopt, so a value of spaces does not count
// as an override; other text is returned trimmed.
std::optional<QString> readText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(QStringLiteral("config/") + key);
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isWebAddress(const QString& text)
{
    // Without a scheme, text such as "host/path" parses as a relative URL and fails the scheme
    // test.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http")
        && !url.host().isEmpty();
}

void overrideAddress(const QSettings& settings, const QString& key, QString& target)
{
    if (const auto text = readText(settings, key); text && isWebAddress(*text))
        target = *text;
}

} // namespace

AppConfig AppConfig::defaults()
{
    AppConfig config;
    config.apiBaseUrl = QString::fromUtf8(build::apiBaseUrl);
    config.changelogUrl = QString::fromUtf8(build::changelogUrl);
    config.movieSiteDomain = QString::fromUtf8(build::movieSiteDomain);
    config.updateFeedUrl = QString::fromUtf8(build::updateFeedUrl);
    config.analyticsUrl = QString::fromUtf8(build::analyticsUrl);
    return config;
}

AppConfig AppConfig::fromSettings(const QSettings& settings)
{
    AppConfig config = defaults();
    if (const auto base = readText(settings, QStringLiteral("apiBaseUrl")); base && isWebAddress(*base)) {
        QString origin = *base;
        while (origin.endsWith(u'/'))
            origin.chop(1);
        config.apiBaseUrl = origin;
    }
    overrideAddress(settings, QStringLiteral("changelogUrl"), config.changelogUrl);
    overrideAddress(settings, QStringLiteral("updateFeedUrl"), config.updateFeedUrl);
    overrideAddress(settings, QStringLiteral("analyticsUrl"), config.analyticsUrl);
    // Labels may not begin or end with a hyphen and at least one dot is needed: "a-b.example"
    // passes, "localhost" and "-a.example" do not.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    if (const auto domain = readText(settings, QStringLiteral("movieSiteDomain")); domain && hostName.match(*domain).hasMatch())
        config.movieSiteDomain = domain->toLower();
    return config;
}

AppConfig AppConfig::load()
{
    const QSettings settings(QStringLiteral("net.pellor"), QStringLiteral("Pellor"));
    return fromSettings(settings);
}

} // namespace pellor
