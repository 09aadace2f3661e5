/*
 * Builds the error value for failed service calls, either from parts supplied by the client or
 * from a JSON error body. Both routes trim the texts, settle the code first and then derive the
 * user's message from it, so code and message end up non-empty. A body that does not fit the
 * expected types yields no error value, leaving the caller to build one.
 */
#include "api/ApiError.h"

#include "api/HttpStatus.h"
#include "model/WireDate.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace pellor {

namespace {

QString now()
{
    return WireDate::format(QDateTime::currentDateTimeUtc());
}

// Expects trimmed texts, since a code of nothing but blanks would otherwise count as present.
QString codeOrFallback(const QString& code, const QString& message)
{
    if (!code.isEmpty())
        return code;
    if (!message.isEmpty())
        return message;
    return QStringLiteral("Unknown error");
}

// Absent and null both mean "no value"; any other type fails the whole body.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readOptionalInteger(const QJsonObject& object, const QString& key, std::optional<qint64>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Fractions such as 404.5 are refused, not rounded. The bound lies just under 2^53, where a
    // double still holds each whole number exactly, and keeps the cast in range.
    if (std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return false;
    out = static_cast<qint64>(number);
    return true;
}

} // namespace

QString trimmedText(const QString& text)
{
    // QString::trimmed strips exactly the Unicode white space: the space
    // separators, tab, U+000A..U+000D, U+0085 and the line and paragraph
    // separators.
    return text.trimmed();
}

ApiError ApiError::make(std::optional<qint64> status, const std::optional<QString>& code,
                        const std::optional<QString>& message, const std::optional<QString>& path)
{
    ApiError error;
    error.status = status.value_or(-1);
    const QString messageText = message ? trimmedText(*message) : QString();
    error.code = codeOrFallback(code ? trimmedText(*code) : QString(), messageText);
    error.timestamp = now();
    // Needs the settled code, because the message may fall back to it.
    error.message = userMessage(messageText, error.code, error.status);
    error.path = path ? trimmedText(*path) : QString();
    return error;
}

QString ApiError::userMessage(const QString& message, const QString& code, qint64 status)
{
    if (!message.isEmpty()) {
        // Without a real status, such as the -1 for a missing one, there is no reason phrase to
        // compare with, so the text stands.
        if (status <= 0)
            return message;
        if (message.compare(httpReasonPhrase(status), Qt::CaseInsensitive) != 0)
            return message;
    }
    if (status == 403)
        return QStringLiteral("You don't have permissions to perform this action.");
    if (status == 401)
        return QStringLiteral("Unauthorized \u2014 please check your credentials.");
    // Reached with an empty message or a bare reason phrase. For a 404 whose reason phrase is "Not
    // Found", the text "not found" gives way to the code.
    if (!code.isEmpty())
        return code;
    if (!message.isEmpty())
        return message;
    return QStringLiteral("Unknown error");
}

std::optional<ApiError> ApiError::fromJson(const QJsonObject& object)
{
    std::optional<QString> timestamp, code, message, path;
    std::optional<qint64> status;
    if (!readOptionalText(object, QStringLiteral("timestamp"), timestamp)
        || !readOptionalInteger(object, QStringLiteral("status"), status)
        || !readOptionalText(object, QStringLiteral("code"), code))
        return std::nullopt;
    // The "error" key is read when "code" is absent or null, so its type does not matter
    // otherwise. An empty "code" counts as present and is later replaced by the message.
    if (!code && !readOptionalText(object, QStringLiteral("error"), code))
        return std::nullopt;
    if (!readOptionalText(object, QStringLiteral("message"), message)
        || !readOptionalText(object, QStringLiteral("path"), path))
        return std::nullopt;

    // An empty object gets this far too: it becomes status -1 with "Unknown error" as both code
    // and message.
    ApiError error;
    error.status = status.value_or(-1);
    const QString messageText = trimmedText(message.value_or(QString()));
    error.code = codeOrFallback(trimmedText(code.value_or(QString())), messageText);
    error.timestamp = timestamp ? *timestamp : now();
    error.message = userMessage(messageText, error.code, error.status);
    error.path = trimmedText(path.value_or(QString()));
    return error;
}

std::optional<ApiError> ApiError::fromJson(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON with an array at the top is turned down like malformed text.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

const char* ApiError::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive this call. It holds until the
    // next call or the end of this object.
    m_what = message.toStdString();
    return m_what.c_str();
}

} // namespace pellor
