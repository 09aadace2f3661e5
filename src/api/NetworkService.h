#pragma once

#include "api/ApiError.h"
#include "api/ApiRequest.h"
#include "api/CompletionLatch.h"
#include "api/HttpAnswer.h"
#include "api/ResponseTraits.h"
#include "model/JsonDecodingError.h"
#include "persistence/TokenStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pellor {

struct LoginTokens;

// The app's one client of the service. Every call goes through `send`, which
// signs it with the bearer token, logs the exchange, renews the token pair
// once after a 401 and retries, turns every failure into ApiError and decodes
// the answer. The object lives on the main thread; its coroutines resume
// there after every network wait, so the token pair needs no lock.
//
// A client destroyed with calls in flight touches nothing of its own
// afterwards: a call whose answer still comes ends with a "cancelled"
// ApiError, and its caller decides whether what it works on is still there.
class NetworkService : public QObject {
    Q_OBJECT
public:
    // Receives every console line of the client, prefix included where the
    // line has one. The app prints them to standard output; tests keep them.
    using LogSink = std::function<void(const QString& line)>;

    struct Options {
        QString baseUrl;                                   // scheme and host, no trailing "/"
        std::chrono::milliseconds requestTimeout{60000};
        LogSink log;                                       // empty: standard output
        // What times a request out. Empty: its own transfer time-out, after
        // `requestTimeout` without a byte either way. Tests that choose when
        // a request times out are handed each reply as its request goes out,
        // with the time-out it would have had; aborting the reply ends the
        // call as timed out, as the transfer time-out does.
        std::function<void(QNetworkReply* reply, std::chrono::milliseconds timeout)> timeOut = {};
    };

    struct QueryItem {
        QString name;
        std::optional<QString> value;
    };

    static inline const QString logPrefix = QStringLiteral("\U0001F310 [Net] ");

    // Reads both tokens from `tokens` (which must outlive the client) without
    // waiting for them; calls wait until they are in.
    NetworkService(Options options, TokenStore& tokens, QObject* parent = nullptr);
    ~NetworkService() override;

    // The app's instance: base address from AppConfig, tokens in the keychain.
    static NetworkService& shared();

    const QString& baseURL() const { return m_options.baseUrl; }
    std::chrono::milliseconds requestTimeout() const { return m_options.requestTimeout; }

    // --- Token pair -------------------------------------------------------

    const QString& accessToken() const { return m_accessToken; }
    const QString& refreshToken() const { return m_refreshToken; }

    // Counts sign-ins and logouts. A sign-in remembers the value when it
    // starts and hands it back to `adoptSignIn`, which refuses tokens that
    // arrive after a logout or a newer sign-in.
    quint64 sessionGeneration() const { return m_generation; }

    // Sign-in writes the pair it received: memory, then the token store
    // (access, then refresh). Returns false, writing nothing, when the
    // session changed since `startedAtGeneration`.
    bool adoptSignIn(const LoginTokens& tokens, quint64 startedAtGeneration);

    // Buys a new pair with the refresh token. At most one refresh runs at a
    // time: callers that meet a 401 meanwhile wait for the same one.
    QCoro::Task<> refreshTokens();

    // Ends the sign-in on the service (when a refresh token is held) and then
    // forgets the pair in memory and in the token store, whatever happened.
    QCoro::Task<> logout();

    // --- Request building ------------------------------------------------

    // Base address followed by `path` (which may carry a query). A non-empty
    // `queryItems` replaces that query; names and values are percent-encoded
    // strictly, so a value can never add a parameter.
    QUrl makeURL(const QString& path, const QList<QueryItem>& queryItems = {}) const;

    // An address from the service (absolute, or relative to the origin),
    // accepted only over https (or http while the service itself is on the
    // loopback interface).
    QUrl absoluteURL(const QString& address) const;

    // Plain recipe: no header, no body; the method is GET unless given.
    ApiRequest makeRequest(const QString& path, const QByteArray& method = "GET",
                           const QList<QueryItem>& queryItems = {}) const;

    // JSON recipe: "Content-Type: application/json", and the body when given.
    ApiRequest makeJSONRequest(const QString& path, const QByteArray& method,
                               const std::optional<QJsonObject>& body = std::nullopt) const;

    // --- The exchange ----------------------------------------------------

    // Untyped: succeeds on any 2xx whatever the body.
    QCoro::Task<> send(ApiRequest request);

    // Typed: decodes the answer into T (a record with `fromJson`, or a QList of them).
    template <typename T>
    QCoro::Task<T> send(ApiRequest request);

    // --- Answers ---------------------------------------------------------

    // An error body of any shape as ApiError; never fails.
    static ApiError parseErrorBody(const QByteArray& body, const HttpAnswer& answer);

    // Throws the ApiError of a status outside 200..299, after logging its line.
    void validate(const QByteArray& body, const HttpAnswer& answer) const;


    // Writes one console line through the sink.
    void log(const QString& line) const;

private:

    // The outcome of one round trip: an HTTP answer, or the transport's
    // description of why there was none (`answer.status` 0 with no failure
    // text means an answer that was not HTTP).
    struct Received {
        QByteArray body;
        HttpAnswer answer;
        std::optional<QString> transportFailure;
        // The transport failed before any attempt of the request could reach the service.
        bool neverSent = false;
    };

    struct RefreshFlight {
        CompletionLatch done;
        std::exception_ptr failure;
    };

    // The failure of a call whose client was destroyed while it was in flight.
    static ApiError cancelled(const QString& path);
    QCoro::Task<> loadStoredTokens();
    // The answer of a status within 200..299, after a refresh and retry on a
    // 401; anything else is thrown as ApiError, its line logged.
    QCoro::Task<Received> exchange(ApiRequest request);
    // Runs `work` on a pool thread; resumes here once it is done.
    static QCoro::Task<> runElsewhere(std::function<void()> work);
    // Turns what reading a 2xx body threw into the call's ApiError, logged.
    [[noreturn]] void readFailed(std::exception_ptr failure, const QString& typeName, const Received& received,
                                 bool redactBody) const;
    QCoro::Task<Received> transfer(const ApiRequest& request);
    QCoro::Task<> performRefresh();
    // The refresh after a 401 met with `usedToken`: none when the pair has
    // changed since (a refresh or sign-in finished meanwhile).
    QCoro::Task<> refreshAfterUnauthorized(const QString& usedToken);
    [[noreturn]] void decodeFailed(const QString& typeName, const QByteArray& body, const HttpAnswer& answer,
                      const QString& reason, bool redactBody) const;
    QString requestLine(const ApiRequest& request) const;

    Options m_options;
    TokenStore& m_tokens;
    QNetworkAccessManager m_network;
    QString m_accessToken;
    QString m_refreshToken;
    quint64 m_generation = 0;
    std::shared_ptr<RefreshFlight> m_refresh;
    CompletionLatch m_storedTokensRead; // open once the stored pair has been read
};

template <typename T>
QCoro::Task<T> NetworkService::send(ApiRequest request)
{
    // Bodies from this size on (a sync of some thousand items) are read on
    // another thread, so the window keeps turning while they are.
    constexpr qsizetype readElsewhereFrom = 256 * 1024;

    const QPointer<NetworkService> self(this);
    const QString path = request.url.path();
    const Received received = co_await exchange(std::move(request));
    std::optional<T> value;
    std::exception_ptr failure;
    std::function<void()> read = [&] {
        try {
            value.emplace(ResponseTraits<T>::decode(received.body));
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (received.body.size() >= readElsewhereFrom) {
        co_await runElsewhere(std::move(read));
        if (!self)
            throw cancelled(path);
    } else {
        read();
    }
    if (failure)
        readFailed(failure, ResponseTraits<T>::name(), received, ResponseTraits<T>::secretBody);
    co_return std::move(*value);
}

} // namespace pellor
