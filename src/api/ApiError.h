#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace pellor {

// The one failure of every service call, whatever went wrong: an error body
// from the service, a rejected status, a transport failure, an unreadable
// answer or a request that could not be built. Callers tell failures apart by
// comparing `code` exactly; `message` is fit to show to the user.
struct ApiError : std::exception {
    QString timestamp;
    qint64 status = -1;
    QString code;
    QString message;
    QString path;
    // No attempt of the request can have reached the server: it could not
    // connect (refused, host not found, network unreachable) before anything
    // of it was written, so nothing of it was applied. A resend refused after
    // an earlier attempt dropped is not that. Otherwise a failure without an
    // answer may have been applied.
    bool neverSent = false;

    // Codes made on this side of the wire.
    static inline const QString invalidUrl = QStringLiteral("Invalid URL");
    static inline const QString invalidResponse = QStringLiteral("Invalid Response");
    static inline const QString requestFailed = QStringLiteral("Request Failed");
    static inline const QString tokenRefreshFailed = QStringLiteral("Token Refresh Failed");
    static inline const QString decodingFailed = QStringLiteral("Decoding Failed");
    static inline const QString unauthorized = QStringLiteral("Unauthorized");

    // Builds a client-side failure: texts trimmed, a missing code taken from
    // the message (or "Unknown error"), the timestamp set to now.
    static ApiError make(std::optional<qint64> status, const std::optional<QString>& code,
                         const std::optional<QString>& message, const std::optional<QString>& path);

    // Turns server text into what the user reads: a bare reason phrase (or no
    // text) gives way to a friendlier sentence for 401/403, else to the code.
    static QString userMessage(const QString& message, const QString& code, qint64 status);

    // Reads an error body tolerantly: missing keys are fine, a key of the
    // wrong type is not. "error" stands in for an absent or null "code".
    static std::optional<ApiError> fromJson(const QJsonObject& object);
    static std::optional<ApiError> fromJson(const QByteArray& body);

    // The description of the failure is its message, nothing else.
    const QString& description() const { return message; }
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// Removes white space and line breaks from both ends, the way the service's
// texts are compared and stored.
QString trimmedText(const QString& text);

} // namespace pellor
