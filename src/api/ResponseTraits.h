#pragma once

#include "model/JsonDecodingError.h"
#include "model/JsonReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellor {

struct RemoteBoard;
struct RemoteBoardResponse;
struct ItemResponse;
struct SyncResponse;
struct NotificationFeedResponse;
struct InvitationResponse;
struct ImproveTextResponse;
struct CurrentUserResponse;
struct StartLoginResponse;
struct LoginTokens;

// How the client reads one kind of answer: the name it prints when the body
// does not fit, whether the body is a secret, and the reading itself.
template <typename T>
struct ResponseTraits;

namespace detail {

inline QJsonDocument parseResponseBody(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodingError(QString(), QStringLiteral("the answer is not JSON (%1 at offset %2)")
                                               .arg(parseError.errorString())
                                               .arg(parseError.offset));
    return document;
}

template <typename T>
struct RecordTraits {
    static constexpr bool secretBody = false;
    static T fromValue(const QJsonValue& value)
    {
        if (!value.isObject())
            throw JsonDecodingError(QString(), QStringLiteral("expected an object"));
        return T::fromJson(value.toObject());
    }
    static T decode(const QByteArray& body)
    {
        const QJsonDocument document = parseResponseBody(body);
        if (!document.isObject())
            throw JsonDecodingError(QString(), QStringLiteral("expected an object"));
        return JsonReader::readWithin64Bits(body, [&] { return T::fromJson(document.object()); });
    }
};

} // namespace detail

#define PELLOR_RESPONSE_RECORD(Type)                                       \
    template <>                                                            \
    struct ResponseTraits<Type> : detail::RecordTraits<Type> {             \
        static QString name() { return QStringLiteral(#Type); }            \
    };

PELLOR_RESPONSE_RECORD(RemoteBoard)
PELLOR_RESPONSE_RECORD(RemoteBoardResponse)
PELLOR_RESPONSE_RECORD(ItemResponse)
PELLOR_RESPONSE_RECORD(SyncResponse)
PELLOR_RESPONSE_RECORD(NotificationFeedResponse)
PELLOR_RESPONSE_RECORD(InvitationResponse)
PELLOR_RESPONSE_RECORD(ImproveTextResponse)
PELLOR_RESPONSE_RECORD(CurrentUserResponse)
PELLOR_RESPONSE_RECORD(StartLoginResponse)

#undef PELLOR_RESPONSE_RECORD

// The token pair: a body that fails to read is never printed.
template <>
struct ResponseTraits<LoginTokens> : detail::RecordTraits<LoginTokens> {
    static constexpr bool secretBody = true;
    static QString name() { return QStringLiteral("LoginTokens"); }
};

// A JSON array of records; one bad element fails the whole answer.
template <typename T>
struct ResponseTraits<QList<T>> {
    static constexpr bool secretBody = ResponseTraits<T>::secretBody;
    static QString name() { return QStringLiteral("Array<%1>").arg(ResponseTraits<T>::name()); }
    static QList<T> decode(const QByteArray& body)
    {
        const QJsonDocument document = detail::parseResponseBody(body);
        if (!document.isArray())
            throw JsonDecodingError(QString(), QStringLiteral("expected an array"));
        return JsonReader::readWithin64Bits(body, [&] {
            const QJsonArray array = document.array();
            QList<T> records;
            records.reserve(array.size());
            for (qsizetype index = 0; index < array.size(); ++index) {
                try {
                    records.append(ResponseTraits<T>::fromValue(array.at(index)));
                } catch (const JsonDecodingError& error) {
                    throw error.nestedIn(QStringLiteral("[%1]").arg(index));
                }
            }
            return records;
        });
    }
};

} // namespace pellor
