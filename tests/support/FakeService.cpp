/*
 * Runs a real HTTP server on the loopback interface that records what a client sends and replies
 * as a test has laid down. Each request is recorded, stored and announced by signal before its
 * answer is looked up by method and path: a route's handler comes first, then its queue, then the
 * fallback. The answer then goes out at once, after a delay, when the test releases it, or not at
 * all. Scripts for a route must therefore be in place by the time its request is announced.
 */
#include "FakeService.h"

#include "model/JsonDecodingError.h"
#include "model/JsonTape.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace pellor::test {

namespace {

QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// Copies what the tests look at, so the record outlives the server's request. The query is kept
// twice: percent-encoded as text, and as items for lookup by name.
RecordedRequest record(const QHttpServerRequest& request)
{
    RecordedRequest recorded;
    recorded.method = methodText(request.method());
    recorded.path = request.url().path();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded);
    recorded.query = QUrlQuery(request.url());
    recorded.headers = request.headers();
    recorded.body = request.body();
    return recorded;
}

void respond(QHttpServerResponder& responder, const ScriptedResponse& response)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        responder.writeHeader(name, value);
    }
    // A scripted Content-Length, in whatever letter case, replaces the computed one, so a script
    // can announce a length that differs from its body.
    if (!hasLength)
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}

} // namespace

// A malformed body gives a null document, while a bare scalar such as 5 gives an empty object,
// since toObject() falls back to one.
QJsonDocument RecordedRequest::json() const
{
    try {
        const QJsonValue value = JsonTape::parse(body)->toJsonValue(0);
        return value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    } catch (const JsonDecodingError&) {
        return QJsonDocument();
    }
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Tells an absent item (nullopt) from an empty one. "a%20b" comes back as "a b", but "a+b" keeps
// its plus, as QUrlQuery doesn't read that as a space.
std::optional<QString> RecordedRequest::queryValue(const QString& name) const
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

ScriptedResponse ScriptedResponse::json(int status, const QJsonValue& value)
{
    ScriptedResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // QJsonDocument holds only an object or an array, so another value is written inside an array
    // and loses its brackets: 5 becomes "[5]", then "5]", then "5".
    if (value.isObject())
        response.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        response.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        response.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return response;
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    ScriptedResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(contentType)));
    response.body = body;
    return response;
}

ScriptedResponse ScriptedResponse::empty(int status)
{
    ScriptedResponse response;
    response.status = status;
    return response;
}

ScriptedResponse ScriptedResponse::dropped()
{
    ScriptedResponse response;
    response.dropConnection = true;
    return response;
}

ScriptedResponse ScriptedResponse::closed()
{
    ScriptedResponse response;
    response.closeConnection = true;
    return response;
}

ScriptedResponse ScriptedResponse::unanswered()
{
    ScriptedResponse response;
    response.neverAnswered = true;
    return response;
}

FakeService::FakeService(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
{
    m_fallback = [](const RecordedRequest& request) {
        return ScriptedResponse::json(404, QJsonObject{{QStringLiteral("code"), QStringLiteral("NOT_FOUND")},
                                                       {QStringLiteral("message"), QStringLiteral("No route for %1 %2")
                                                                                       .arg(QString::fromLatin1(request.method), request.path)}});
    };
    // Every request reaches the missing-request handler: the routes live
    // here, so that answers can wait, drop the connection or change per call.
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // The signal comes before the lookup, so a directly connected slot can still script the
        // answer to this very request, and already finds it recorded.
        const RecordedRequest recorded = record(request);
        m_requests.append(recorded);
        emit requestReceived(recorded);
        const ScriptedResponse response = answerFor(recorded);

        // A guarded pointer, because the socket may be deleted before a delayed or held answer is
        // delivered.
        QPointer<QTcpSocket> socket = responder.socket();
        // The responder writes the head and the body apart: without this,
        // Nagle's algorithm and delayed acknowledgements add 40 ms per answer.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (response.delay.count() == 0 && !response.held && !response.neverAnswered) {
            if (response.dropConnection)
                socket->abort();
            else if (response.closeConnection)
                socket->disconnectFromHost();
            else
                respond(responder, response);
            return;
        }
        // The responder can only be moved, while std::function needs a copyable callable; sharing
        // it lets the closure below be stored and keeps it usable after this handler returns.
        auto waiting = std::make_shared<QHttpServerResponder>(std::move(responder));
        if (response.neverAnswered) {
            m_unanswered.append(waiting);
            return;
        }
        auto deliver = [waiting, socket, held = response] {
            // The client may have given up and closed the connection meanwhile.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            // Built only now, so the answer can reflect the state at release, and not at all if
            // the client has gone. Any delay or hold set on the built answer is ignored.
            const ScriptedResponse response = held.madeOnRelease ? held.madeOnRelease() : held;
            if (response.dropConnection)
                socket->abort();
            else if (response.closeConnection)
                socket->disconnectFromHost();
            else
                respond(*waiting, response);
        };
        // Holding wins over a delay. The timer is tied to this object, so a delayed answer is
        // dropped if the service is destroyed first.
        if (response.held)
            m_heldAnswers.append(deliver);
        else
            QTimer::singleShot(response.delay, this, deliver);
    });
    // Port 0 lets the system pick a free port, so services running side by side don't collide.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

FakeService::~FakeService() = default;

// Closing the listeners turns away new connections but leaves accepted ones open. Listening
// resumes on the same port, so baseUrl() stays valid.
void FakeService::setRefusingConnections(bool refusing)
{
    for (QTcpServer* server : m_server->servers()) {
        if (refusing) {
            server->close();
        } else if (!server->isListening()) {
            // Kept outside the assertion, which release builds compile away together with its
            // argument.
            const bool listening = server->listen(QHostAddress::LocalHost, m_port);
            Q_ASSERT(listening);
            Q_UNUSED(listening);
        }
    }
}

void FakeService::releaseHeldAnswers()
{
    // The list is emptied before delivery starts, so an answer held meanwhile joins a fresh list
    // and waits for the next release.
    for (const std::function<void()>& deliver : std::exchange(m_heldAnswers, {}))
        deliver();
}

// Indexes follow the order in which answers were held and shift after each release: once 0 is
// released, the former 1 is the new 0.
void FakeService::releaseHeldAnswer(qsizetype index)
{
    Q_ASSERT(index >= 0 && index < m_heldAnswers.size());
    m_heldAnswers.takeAt(index)();
}

QString FakeService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The method's case doesn't matter, the path's does. The path carries no query and is
// percent-decoded, so a request for "/a%20b" is found under "/a b".
QString FakeService::routeKey(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

// Adds to what is already queued. A handler set on the route still takes precedence over the
// queue.
void FakeService::script(const QByteArray& method, const QString& path, const ScriptedResponse& response)
{
    m_routes[routeKey(method, path)].queue.append(response);
}

void FakeService::script(const QByteArray& method, const QString& path, const QList<ScriptedResponse>& responses)
{
    m_routes[routeKey(method, path)].queue.append(responses);
}

void FakeService::handle(const QByteArray& method, const QString& path, Handler handler)
{
    Route& route = m_routes[routeKey(method, path)];
    route.queue.clear();
    route.handler = std::move(handler);
}

// Must be callable: answerFor() invokes it unchecked.
void FakeService::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

// Drops handlers as well as queues, but keeps the fallback, the recorded requests and the held
// answers.
void FakeService::clearScripts()
{
    m_routes.clear();
}

ScriptedResponse FakeService::answerFor(const RecordedRequest& request)
{
    const auto found = m_routes.find(routeKey(request.method, request.path));
    if (found == m_routes.end())
        return m_fallback(request);
    Route& route = *found;
    if (route.handler)
        return route.handler(request);
    if (route.queue.isEmpty())
        return m_fallback(request);
    // The last answer is never used up: with A and B queued, the calls get A, B, B and so on.
    return route.queue.size() > 1 ? route.queue.takeFirst() : route.queue.first();
}

QList<RecordedRequest> FakeService::requestsTo(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

// Unlike script(), this compares the method exactly, so it must be given in upper case, as
// methodText() records it.
int FakeService::count(const QByteArray& method, const QString& path) const
{
    int total = 0;
    for (const RecordedRequest& request : m_requests) {
        if (request.method == method && request.path == path)
            ++total;
    }
    return total;
}

} // namespace pellor::test
