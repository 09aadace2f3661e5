#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace pellor {

// Where analytics goes and what every event says about the build. The app
// takes it from the build settings; tests point it at a local endpoint.
struct AnalyticsConfig {
    // Raw, as configured; Analytics trims it and treats blank as missing.
    std::optional<QString> token;
    QUrl endpoint;
    std::chrono::milliseconds flushInterval = std::chrono::seconds(60);
    std::optional<QString> appVersion;
    std::optional<QString> appBuild;

    static AnalyticsConfig fromBuild();
};

} // namespace pellor
