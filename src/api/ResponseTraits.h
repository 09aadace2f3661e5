/*
 * Maps an answer type to the code that reads its body for the typed `NetworkService::send`. That
 * call runs `decode`, which parses the bytes into one JsonTape and lets the record's own
 * `fromJson` build the value from a view of it. Bodies of 256 KiB or more are decoded on a pool
 * thread, so a `fromJson` must not touch main-thread state. A type without a specialisation does
 * not compile, as the primary template is only declared.
 */
#pragma once

#include "model/JsonDecodingError.h"
#include "model/JsonObjectView.h"
#include "model/JsonTape.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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

inline std::shared_ptr<const JsonTape> parseResponseBody(const QByteArray& body)
{
    return JsonTape::parse(body);
}

template <typename T>
struct RecordTraits {
    static constexpr bool secretBody = false;
    // Kept apart from `decode` so that a list can read its records out of a tape already parsed,
    // each at its own token index.
    static T fromValue(const std::shared_ptr<const JsonTape>& tape, quint32 index)
    {
        if (tape->token(index).type != JsonTape::Type::object)
            throw JsonDecodingError(QString(), QStringLiteral("expected an object"));
        return T::fromJson(JsonObjectView(tape, index));
    }
    static T decode(const QByteArray& body)
    {
        return fromValue(parseResponseBody(body), 0);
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
    // Hides the base's false; `send` reads the flag through ResponseTraits and passes it on as
    // `redactBody`.
    static constexpr bool secretBody = true;
    static QString name() { return QStringLiteral("LoginTokens"); }
};

// A JSON array of records; one bad element fails the whole answer.
template <typename T>
struct ResponseTraits<QList<T>> {
    // A list is as secret as its elements, so a list of token pairs is withheld too.
    static constexpr bool secretBody = ResponseTraits<T>::secretBody;
    static QString name() { return QStringLiteral("Array<%1>").arg(ResponseTraits<T>::name()); }
    static QList<T> decode(const QByteArray& body)
    {
        const std::shared_ptr<const JsonTape> tape = detail::parseResponseBody(body);
        const JsonTape::Token& root = tape->token(0);
        if (root.type != JsonTape::Type::array)
            throw JsonDecodingError(QString(), QStringLiteral("expected an array"));
        QList<T> records;
        records.reserve(root.size);
        qsizetype index = 0;
        // `element` counts tokens, `index` counts records. `next` skips everything nested in a
        // record: if the first one fills tokens 1 to 5, its `next` is 6, where the second starts.
        for (quint32 element = 1; element < root.next; element = tape->token(element).next, ++index) {
            try {
                records.append(ResponseTraits<T>::fromValue(tape, element));
            } catch (const JsonDecodingError& error) {
                // Adds the position to the error's path, so a failure in the third record is
                // reported under "[2]".
                throw error.nestedIn(QStringLiteral("[%1]").arg(index));
            }
        }
        return records;
    }
};

} // namespace pellor
