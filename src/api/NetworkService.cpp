#include "api/NetworkService.h"

#include "api/AppConfig.h"
#include "api/HttpStatus.h"
#include "api/SingleUseBody.h"
#include "model/LoginTokens.h"
#include "persistence/Keychain.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrlQuery>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pellor {

namespace {

const QString refreshPath = QStringLiteral("/auth/refresh");
const QString logoutPath = QStringLiteral("/auth/logout");
const QString redacted = QStringLiteral("***redacted***");

// Query values that are secrets of the sign-in or of a board: shown in no log.
bool isSecretQueryName(const QString& name)
{
    static const QStringList names = {QStringLiteral("code"), QStringLiteral("deviceNonce"),
                                      QStringLiteral("ott"), QStringLiteral("token"),
                                      QStringLiteral("accessToken"), QStringLiteral("refreshToken")};
    return names.contains(name, Qt::CaseInsensitive);
}

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void printToStandardOutput(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int defaultPort(const QString& scheme)
{
    return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a.scheme())) == b.port(defaultPort(b.scheme()));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ApiError invalidUrl(const QString& path)
{
    return ApiError::make(std::nullopt, ApiError::invalidUrl, QStringLiteral("Invalid URL provided."), path);
}

// Transport errors of the network and proxy layers, and the generic protocol
// failure: no usable answer arrived, whatever status may have been parsed.
// Methods that may be sent twice with the effect of once.
bool isIdempotent(const QByteArray& method)
{
    static const QList<QByteArray> methods{"GET", "HEAD", "OPTIONS", "PUT", "DELETE", "TRACE"};
    return methods.contains(method.toUpper());
}

// Failures of opening a connection: nothing went out on it.
bool failedToConnect(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError
           || error == QNetworkReply::ProxyConnectionRefusedError || error == QNetworkReply::ProxyNotFoundError;
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

QString headerList(const ApiRequest& request)
{
    QStringList pairs;
    for (const auto& [name, value] : request.headers) {
        QString shown = QString::fromUtf8(value);
        if (name == "Authorization")
            shown = value.startsWith("Bearer ") ? QStringLiteral("Bearer ") + redacted : redacted;
        pairs.append(QStringLiteral("\"%1\": \"%2\"").arg(QString::fromUtf8(name), shown));
    }
    return u'[' + pairs.join(QStringLiteral(", ")) + u']';
}

} // namespace

NetworkService::NetworkService(Options options, TokenStore& tokens, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_tokens(tokens)
{
    if (!m_options.log)
        m_options.log = printToStandardOutput;
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    loadStoredTokens();
}

QCoro::Task<> NetworkService::loadStoredTokens()
{
    // The keyring may answer late; nothing waits for it but the calls that
    // need the pair, which await `m_storedTokensRead`.
    QPointer<NetworkService> self(this);
    const quint64 generation = m_generation;
    const std::optional<QString> access = co_await m_tokens.readLater(TokenStore::accessTokenAccount());
    if (!self)
        co_return;
    const std::optional<QString> refresh = co_await m_tokens.readLater(TokenStore::refreshTokenAccount());
    if (!self)
        co_return;
    // A sign-in or logout meanwhile has set the pair that counts.
    if (generation == m_generation) {
        if (access)
            m_accessToken = *access;
        if (refresh)
            m_refreshToken = *refresh;
    }
    m_storedTokensRead.open();
}

NetworkService::~NetworkService() = default;

NetworkService& NetworkService::shared()
{
    static Keychain keychain;
    static NetworkService* instance = new NetworkService(Options{AppConfig::load().apiBaseUrl, std::chrono::seconds(60), {}}, keychain);
    return *instance;
}

void NetworkService::log(const QString& line) const
{
    m_options.log(line);
}

// --- Token pair ------------------------------------------------------------

bool NetworkService::adoptSignIn(const LoginTokens& tokens, quint64 startedAtGeneration)
{
    if (startedAtGeneration != m_generation)
        return false;
    ++m_generation;
    m_accessToken = tokens.accessToken;
    m_refreshToken = tokens.refreshToken;
    m_tokens.save(m_accessToken, TokenStore::accessTokenAccount());
    m_tokens.save(m_refreshToken, TokenStore::refreshTokenAccount());
    return true;
}

ApiError NetworkService::cancelled(const QString& path)
{
    return ApiError::make(std::nullopt, ApiError::requestFailed,
                          QStringLiteral("The request was cancelled: the app closed its connection to the server."),
                          path);
}

QCoro::Task<> NetworkService::refreshTokens()
{
    if (m_refresh) {
        const auto flight = m_refresh;
        co_await flight->done;
        if (flight->failure)
            std::rethrow_exception(flight->failure);
        co_return;
    }
    const QPointer<NetworkService> self(this);
    const auto flight = std::make_shared<RefreshFlight>();
    m_refresh = flight;
    try {
        co_await performRefresh();
    } catch (...) {
        flight->failure = std::current_exception();
    }
    if (self && m_refresh == flight)
        m_refresh.reset();
    flight->done.open();
    if (flight->failure)
        std::rethrow_exception(flight->failure);
}

QCoro::Task<> NetworkService::refreshAfterUnauthorized(const QString& usedToken)
{
    // Another call renewed the pair (or the user signed in again) while this
    // one was on the wire: retry with the current token instead of spending
    // the refresh token a second time.
    if (!m_accessToken.isEmpty() && m_accessToken != usedToken && !m_refresh)
        co_return;
    co_await refreshTokens();
}

QCoro::Task<> NetworkService::performRefresh()
{
    co_await m_storedTokensRead;
    if (m_refreshToken.isEmpty())
        throw ApiError::make(401, ApiError::unauthorized, QStringLiteral("Missing refresh token."), refreshPath);

    const quint64 generation = m_generation;
    QJsonObject body;
    body.insert(QStringLiteral("refreshToken"), m_refreshToken);
    const ApiRequest request = makeJSONRequest(refreshPath, "POST", body);

    log(logPrefix + QStringLiteral("\u2192 POST ") + refreshPath);
    const QPointer<NetworkService> self(this);
    const Received received = co_await transfer(request);
    if (!self)
        throw cancelled(refreshPath);
    if (received.transportFailure)
        throw std::runtime_error(received.transportFailure->toStdString());
    if (received.answer.status == 0)
        throw ApiError::make(std::nullopt, ApiError::invalidResponse,
                             QStringLiteral("Server returned an invalid response."), refreshPath);
    log(logPrefix + QStringLiteral("\u2190 %1 ").arg(received.answer.status) + refreshPath);
    validate(received.body, received.answer);
    const LoginTokens tokens = ResponseTraits<LoginTokens>::decode(received.body);

    // A logout or a new sign-in while the refresh was on the wire wins: its
    // pair stands, and this answer is dropped.
    if (generation != m_generation) {
        log(logPrefix + QStringLiteral("\u26AA\uFE0E refreshed tokens dropped \u2013 the session changed meanwhile"));
        co_return;
    }
    m_accessToken = tokens.accessToken;
    m_refreshToken = tokens.refreshToken;
    m_tokens.save(m_accessToken, TokenStore::accessTokenAccount());
    m_tokens.save(m_refreshToken, TokenStore::refreshTokenAccount());
    log(logPrefix + QStringLiteral("\U0001F511 tokens updated"));
}

QCoro::Task<> NetworkService::logout()
{
    co_await m_storedTokensRead;
    // From here on no refresh that is still on the wire may write its pair.
    ++m_generation;
    const QPointer<NetworkService> self(this);
    if (!m_refreshToken.isEmpty()) {
        std::optional<QString> failure;
        try {
            QJsonObject body;
            body.insert(QStringLiteral("refreshToken"), m_refreshToken);
            co_await send(makeJSONRequest(logoutPath, "POST", body));
        } catch (const ApiError& error) {
            failure = error.message;
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        if (!self)
            co_return;
        if (failure)
            log(logPrefix + QStringLiteral("\u2716\uFE0E logout failed: ") + *failure);
    } else {
        log(logPrefix + QStringLiteral("\u26AA\uFE0E Skip /auth/logout \u2013 no refresh token available"));
    }
    ++m_generation;
    m_accessToken.clear();
    m_refreshToken.clear();
    m_tokens.remove(TokenStore::accessTokenAccount());
    m_tokens.remove(TokenStore::refreshTokenAccount());
}

// --- Request building --------------------------------------------------------

QUrl NetworkService::makeURL(const QString& path, const QList<QueryItem>& queryItems) const
{
    QUrl url(m_options.baseUrl + path, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw invalidUrl(path);
    if (!queryItems.isEmpty()) {
        // Every character but the unreserved ones is escaped, so "&", "=",
        // "#" and "+" in a value stay part of that value.
        QStringList pairs;
        for (const QueryItem& item : queryItems) {
            QString pair = QString::fromLatin1(QUrl::toPercentEncoding(item.name));
            if (item.value)
                pair += u'=' + QString::fromLatin1(QUrl::toPercentEncoding(*item.value));
            pairs.append(pair);
        }
        url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
        if (!url.isValid())
            throw invalidUrl(path);
    }
    return url;
}

QUrl NetworkService::absoluteURL(const QString& address) const
{
    const QUrl base(m_options.baseUrl, QUrl::StrictMode);
    if (!base.isValid() || base.isRelative())
        throw invalidUrl(address);
    QUrl resolved;
    if (const QUrl reference(address, QUrl::StrictMode); reference.isValid())
        resolved = base.resolved(reference);
    if (!resolved.isValid() || resolved.isRelative())
        resolved = QUrl(m_options.baseUrl + address, QUrl::StrictMode);
    if (!resolved.isValid() || resolved.isRelative() || resolved.host().isEmpty())
        throw invalidUrl(address);

    // This address is opened in the user's browser: only the web, and plain
    // http only while the service itself runs on this machine.
    const QString scheme = resolved.scheme().toLower();
    const bool secure = scheme == u"https";
    const bool localTest = scheme == u"http" && base.scheme() == u"http" && isLoopbackHost(base.host());
    if (!secure && !localTest)
        throw invalidUrl(address);
    return resolved;
}

ApiRequest NetworkService::makeRequest(const QString& path, const QByteArray& method,
                                       const QList<QueryItem>& queryItems) const
{
    ApiRequest request;
    request.url = makeURL(path, queryItems);
    request.method = method.isEmpty() ? QByteArray("GET") : method;
    request.timeout = m_options.requestTimeout;
    return request;
}

ApiRequest NetworkService::makeJSONRequest(const QString& path, const QByteArray& method,
                                           const std::optional<QJsonObject>& body) const
{
    ApiRequest request;
    request.url = makeURL(path);
    request.method = method;
    request.timeout = m_options.requestTimeout;
    request.setHeader("Content-Type", "application/json");
    if (body)
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    return request;
}

// --- The exchange ------------------------------------------------------------

QCoro::Task<> NetworkService::send(ApiRequest request)
{
    co_await exchange(std::move(request));
}

QCoro::Task<> NetworkService::runElsewhere(std::function<void()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        work();
        promise->finish();
    });
    co_await done;
}

void NetworkService::readFailed(std::exception_ptr failure, const QString& typeName, const Received& received,
                                bool redactBody) const
{
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const JsonDecodingError& error) {
            decodeFailed(typeName, received.body, received.answer, QString::fromStdString(error.what()), redactBody);
        }
    } catch (const ApiError& error) {
        log(logPrefix + QStringLiteral("\u2716\uFE0E request failed: ") + error.message);
        throw;
    }
}

QString NetworkService::requestLine(const ApiRequest& request) const
{
    QUrl shown = request.url;
    if (shown.hasQuery()) {
        const QUrlQuery query(shown);
        QUrlQuery safe;
        for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
            const QString decodedName = QUrl::fromPercentEncoding(name.toUtf8());
            safe.addQueryItem(name, isSecretQueryName(decodedName) ? redacted : value);
        }
        shown.setQuery(safe);
    }
    const QString address = shown.isEmpty() ? QStringLiteral("?") : shown.toString(QUrl::FullyEncoded);
    return QString::fromLatin1(request.method) + u' ' + address + QStringLiteral(" headers=") + headerList(request);
}

QCoro::Task<NetworkService::Received> NetworkService::exchange(ApiRequest original)
{
    co_await m_storedTokensRead;
    const QPointer<NetworkService> self(this);
    const QString path = original.url.path();
    bool retried = false;
    for (;;) {
        ApiRequest attempt = original;
        const QString usedToken = m_accessToken;
        if (!usedToken.isEmpty())
            attempt.setHeader("Authorization", "Bearer " + usedToken.toUtf8());
        log(logPrefix + (retried ? QStringLiteral("\u21BB retry \u2192 ") : QStringLiteral("\u2192 ")) + requestLine(attempt));

        Received received = co_await transfer(attempt);
        if (!self)
            throw cancelled(path);
        if (received.transportFailure) {
            log(logPrefix + QStringLiteral("\u2716\uFE0E request failed: ") + *received.transportFailure);
            ApiError error = ApiError::make(std::nullopt, ApiError::requestFailed, *received.transportFailure, path);
            error.neverSent = received.neverSent;
            throw error;
        }
        if (received.answer.status == 0) {
            const ApiError error = ApiError::make(std::nullopt, ApiError::invalidResponse,
                                                  QStringLiteral("Server returned an invalid response."), path);
            log(logPrefix + QStringLiteral("\u2716\uFE0E request failed: ") + error.message);
            throw error;
        }
        log(logPrefix + (retried ? QStringLiteral("\u21BB retry \u2190 ") : QStringLiteral("\u2190 "))
            + QStringLiteral("%1 %2 (%3B)").arg(received.answer.status).arg(path).arg(received.body.size()));

        std::optional<ApiError> failure;
        try {
            validate(received.body, received.answer);
            co_return std::move(received);
        } catch (const ApiError& error) {
            failure = error;
        }

        if (failure->status != 401 || retried) {
            log(logPrefix + QStringLiteral("\u2716\uFE0E request failed: ") + failure->message);
            throw *failure;
        }

        log(logPrefix + QStringLiteral("\u26A0\uFE0F 401 for %1 \u2192 attempting refresh (%2)").arg(path, failure->message));
        std::optional<ApiError> refreshError;
        std::optional<QString> refreshFailure;
        try {
            co_await refreshAfterUnauthorized(usedToken);
        } catch (const ApiError& error) {
            refreshError = error;
        } catch (const std::exception& error) {
            refreshFailure = QString::fromStdString(error.what());
        }
        if (!self)
            throw cancelled(path);
        if (refreshError) {
            log(logPrefix + QStringLiteral("\u2716\uFE0E token refresh failed: ") + refreshError->message);
            throw *refreshError;
        }
        if (refreshFailure) {
            log(logPrefix + QStringLiteral("\u2716\uFE0E token refresh failed: ") + *refreshFailure);
            throw ApiError::make(std::nullopt, ApiError::tokenRefreshFailed, *refreshFailure, path);
        }
        retried = true;
    }
}

QCoro::Task<NetworkService::Received> NetworkService::transfer(const ApiRequest& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!m_options.timeOut)
        networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    // Qt sends a request again, unasked, when its connection drops before any
    // answer. That is harmless for idempotent methods, but a POST such as
    // creating a board could take effect twice. Such calls therefore go out
    // on a connection of their own (never a stale kept-alive one, where a drop
    // is likely) with a body that cannot be rewound, which turns Qt's resend
    // into a failure the caller sees.
    //
    // This coroutine resumes inside one of the reply's own signals (its
    // finished signal, emitted from Qt's time-out or socket handling), and
    // the rest of the call runs on that stack. So neither the reply nor the
    // manager that owns it may be destroyed when this frame ends: both go
    // through deleteLater, the reply first, once Qt has left them.
    const auto later = [](QObject* object) { object->deleteLater(); };
    const bool idempotent = isIdempotent(request.method);
    std::unique_ptr<QNetworkAccessManager, decltype(later)> ownConnection(nullptr, later);
    SingleUseBody* singleUseBody = nullptr;
    QNetworkReply* sent = nullptr;
    if (idempotent) {
        sent = request.body ? m_network.sendCustomRequest(networkRequest, request.method, *request.body)
                            : m_network.sendCustomRequest(networkRequest, request.method);
    } else {
        ownConnection.reset(new QNetworkAccessManager);
        const QByteArray body = request.body.value_or(QByteArray());
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        singleUseBody = new SingleUseBody(body);
        sent = ownConnection->sendCustomRequest(networkRequest, request.method, singleUseBody);
        singleUseBody->setParent(sent); // read until the reply is done, gone with it
    }
    // Declared after the manager, so released before it.
    std::unique_ptr<QNetworkReply, decltype(later)> reply(sent, later);
    if (m_options.timeOut)
        m_options.timeOut(sent, request.timeout);

    // The request may carry the bearer token (or, for the refresh and the
    // logout, the refresh token): it follows redirects on the same origin only.
    bool refusedRedirect = false;
    // Whether any attempt of the request may have reached the server (see below).
    bool mayHaveLeft = false;
    const QUrl origin = request.url;
    QNetworkReply* raw = reply.get();
    connect(raw, &QNetworkReply::redirected, raw, [raw, origin, &refusedRedirect, &mayHaveLeft](const QUrl& target) {
        mayHaveLeft = true; // answered: what follows is another request
        if (sameOrigin(origin, target)) {
            emit raw->redirectAllowed();
        } else {
            refusedRedirect = true;
            raw->abort();
        }
    });

    // Whether the request may have reached the server. The failure Qt
    // reports is that of the last attempt only: after a drop it sends an
    // idempotent request again, on a new connection if need be, and when that
    // one is refused or its host is not found, the earlier attempt may still
    // have been applied. Qt reports each attempt it writes as sent (over TLS,
    // encrypted first), so an attempt reported is one that may have left.
    // The header of a request with an empty body goes out unreported, though:
    // such a request is known unsent only when Qt never sends it again (see
    // above) and it failed to connect.
    //
    // A socket that could not connect for any reason but a refusal (an
    // unreachable network, say) comes as an unknown error, the same Qt gives
    // one that failed later: a connection opened for this request that failed
    // before anything was written carried nothing of it.
    const bool bodyDevice = singleUseBody != nullptr || request.body.has_value();
    const bool writesReported = !bodyDevice || !request.body.value_or(QByteArray()).isEmpty();
    bool startedConnecting = false;
    connect(raw, &QNetworkReply::socketStartedConnecting, raw, [&startedConnecting] { startedConnecting = true; });
    connect(raw, &QNetworkReply::requestSent, raw, [&mayHaveLeft] { mayHaveLeft = true; });
    connect(raw, &QNetworkReply::encrypted, raw, [&mayHaveLeft] { mayHaveLeft = true; });

    co_await reply.get();
    // The lambdas above refer to this frame: silence them before the frame moves on.
    disconnect(raw, &QNetworkReply::redirected, raw, nullptr);
    disconnect(raw, &QNetworkReply::socketStartedConnecting, raw, nullptr);
    disconnect(raw, &QNetworkReply::requestSent, raw, nullptr);
    disconnect(raw, &QNetworkReply::encrypted, raw, nullptr);

    Received received;
    if (refusedRedirect) {
        received.transportFailure
            = QStringLiteral("The server redirected the request to another address; it was not followed.");
        co_return received;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (raw->error() == QNetworkReply::ContentReSendError && !status.isValid()) {
        received.transportFailure = QStringLiteral(
            "The connection closed before the server answered; the request was not sent again.");
        co_return received;
    }
    if (isTransportError(raw->error()) || (!status.isValid() && raw->error() != QNetworkReply::NoError)) {
        // Nothing here cancels a reply but a time-out (a refused redirect
        // is handled above), and Qt reports that as "Operation canceled".
        received.transportFailure = raw->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("The request timed out.")
            : raw->errorString();
        // A refusal or failed lookup says this attempt carried nothing; an
        // unknown error says so only of a connection that never opened.
        const bool refused = failedToConnect(raw->error()) && (writesReported || !idempotent);
        const bool neverOpened
            = raw->error() == QNetworkReply::UnknownNetworkError && startedConnecting && writesReported;
        received.neverSent = !mayHaveLeft && (refused || neverOpened);
        co_return received;
    }
    received.answer.url = raw->url();
    received.answer.status = status.isValid() ? status.toInt() : 0;
    received.body = raw->readAll();
    co_return received;
}

// --- Answers -------------------------------------------------------------------

ApiError NetworkService::parseErrorBody(const QByteArray& body, const HttpAnswer& answer)
{
    const QString answerPath = answer.url.path();
    if (const auto decoded = ApiError::fromJson(body)) {
        ApiError error;
        error.timestamp = decoded->timestamp;
        error.status = decoded->status >= 1 ? decoded->status : answer.status;
        const QString messageText = trimmedText(decoded->message);
        QString code = trimmedText(decoded->code);
        if (code.isEmpty())
            code = messageText.isEmpty() ? QStringLiteral("Unknown error") : messageText;
        error.code = code;
        error.message = ApiError::userMessage(messageText, code, error.status);
        error.path = trimmedText(decoded->path.isEmpty() ? answerPath : decoded->path);
        return error;
    }
    return ApiError::make(answer.status, httpReasonPhrase(answer.status),
                          utf8Text(body).value_or(QStringLiteral("No message")), answerPath);
}

void NetworkService::validate(const QByteArray& body, const HttpAnswer& answer) const
{
    if (answer.status >= 200 && answer.status <= 299)
        return;
    const ApiError converted = parseErrorBody(body, answer);

    ApiError error;
    error.timestamp = converted.timestamp;
    error.status = answer.status;
    error.code = trimmedText(converted.code);
    error.message = ApiError::userMessage(trimmedText(converted.message), error.code, error.status);
    error.path = trimmedText(converted.path.isEmpty() ? answer.url.path() : converted.path);

    if (error.status == 403)
        log(QStringLiteral("403 Forbidden: ") + error.message);
    else if (error.status == 401)
        log(QStringLiteral("401 Unauthorized: ") + error.message);
    else
        log(QStringLiteral("%1 Error: %2").arg(error.status).arg(error.message));
    throw error;
}

void NetworkService::decodeFailed(const QString& typeName, const QByteArray& body, const HttpAnswer& answer,
                                  const QString& reason, bool redactBody) const
{
    const QString shownBody = redactBody ? redacted : utf8Text(body).value_or(QStringLiteral("<non-utf8>"));
    log(QStringLiteral("Decoding failed for ") + typeName + QStringLiteral(". Body: ") + shownBody);
    throw ApiError::make(answer.status, ApiError::decodingFailed, reason, answer.url.path());
}

} // namespace pellor
