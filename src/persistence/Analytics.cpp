/*
 * Passes events to an AnalyticsClient once one exists; m_client being set is the single switch
 * between on and off. configure creates the client at most once, and track merges the common
 * properties with the event's own before handing them over.
 */
#include "persistence/Analytics.h"

#include "persistence/AnalyticsClient.h"

#include <QSysInfo>

namespace pellor {

Analytics& Analytics::shared()
{
    static Analytics* const analytics = new Analytics(AnalyticsConfig::fromBuild());
    return *analytics;
}

Analytics::Analytics(AnalyticsConfig config)
    : m_config(std::move(config))
{
}

// Defined here because the unique_ptr needs the complete AnalyticsClient, which the header only
// forward-declares.
Analytics::~Analytics() = default;

void Analytics::configure()
{
    if (isConfigured())
        return;
    const QString token = m_config.token.value_or(QString()).trimmed();
    if (token.isEmpty())
        return;
    m_client = std::make_unique<AnalyticsClient>(token, m_config.endpoint, m_config.flushInterval);
    // Has to follow the creation of m_client, since track drops events while there is none.
    track(AnalyticsEvent::appOpened);
}

void Analytics::configure(const AnalyticsConfig& config)
{
    if (isConfigured())
        return;
    m_config = config;
    configure();
}

void Analytics::track(AnalyticsEvent event, const AnalyticsProperties& properties)
{
    if (!isConfigured())
        return;
    AnalyticsProperties merged = commonProperties();
    // insert replaces an existing key, so an event's own value wins over a common one.
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        merged.insert(property.key(), property.value());
    m_client->track(analyticsEventName(event), merged);
}

void Analytics::reset()
{
    if (isConfigured())
        m_client->reset();
}

AnalyticsProperties Analytics::commonProperties() const
{
    AnalyticsProperties common;
    if (m_config.appVersion)
        common.insert(QStringLiteral("app_version"), *m_config.appVersion);
    if (m_config.appBuild)
        common.insert(QStringLiteral("app_build"), *m_config.appBuild);
    common.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    common.insert(QStringLiteral("environment"), QStringLiteral("production"));
    return common;
}

} // namespace pellor
