#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

namespace pellor {

// One call to the service as a plain value: what the request recipes build
// and what the exchange sends (a fresh copy for every attempt).
struct ApiRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;   // in the order they were set
    std::optional<QByteArray> body;                  // no body at all, or these bytes
    std::chrono::milliseconds timeout{60000};

    std::optional<QByteArray> header(const QByteArray& name) const;
    // Replaces every field of that name (compared without regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
};

} // namespace pellor
