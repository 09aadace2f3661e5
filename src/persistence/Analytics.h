#pragma once

#include "persistence/AnalyticsConfig.h"
#include "persistence/AnalyticsEvent.h"

#include <QVariantMap>

#include <memory>

namespace pellor {

class AnalyticsClient;

// Text and Boolean values under fixed keys, as the event lists them.
using AnalyticsProperties = QVariantMap;

// The app's analytics layer. Off until `configure` finds a token; while off
// every call does nothing. Every event carries the common properties
// (app_version, app_build, os_version, environment) under its own ones, and
// never anything that identifies the user.
class Analytics {
public:
    // The main instance, configured from the build settings.
    static Analytics& shared();

    explicit Analytics(AnalyticsConfig config);
    ~Analytics();

    // Starts the client and tracks app_opened, once. A blank or missing token
    // leaves the layer off (a later call tries again).
    void configure();
    // The same with settings of the app's own (say, its endpoint from the
    // settings file) in place of the build's; no effect once configured.
    void configure(const AnalyticsConfig& config);
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    // At sign-out: the client forgets its identity; the layer stays on.
    void reset();

    bool isConfigured() const { return m_client != nullptr; }
    // The running client, for a flush at quit; null while off.
    AnalyticsClient* client() const { return m_client.get(); }

    AnalyticsProperties commonProperties() const;

private:
    AnalyticsConfig m_config;
    std::unique_ptr<AnalyticsClient> m_client;
};

} // namespace pellor
