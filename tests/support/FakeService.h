#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QMetaType>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHttpServer;

namespace pellor::test {

using HeaderFields = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake service received it.
struct RecordedRequest {
    QByteArray method;     // "GET", "POST", ...
    QString path;          // without the query
    QString rawQuery;      // as sent, still percent-encoded
    QUrlQuery query;
    HeaderFields headers;
    QByteArray body;

    // Header lookup ignores the case of the name.
    std::optional<QByteArray> header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const { return header(name).has_value(); }
    // The query value with every escape undone ("a&b" for "a%26b").
    std::optional<QString> queryValue(const QString& name) const;
    // The body read as the service reads it, every character kept (Qt's own
    // reader drops a U+FEFF that opens a string); empty when it is not JSON.
    QJsonDocument json() const;
};

// What the fake service does with one request: answer with a status, header
// fields and a body (optionally after a delay), end the connection
// unanswered, by a reset (`dropped`) or an orderly close (`closed`), or keep
// it open and never answer, until the client gives up (`unanswered`).
struct ScriptedResponse {
    int status = 200;
    HeaderFields headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false;
    bool closeConnection = false;
    bool held = false; // goes out only once the service releases held answers
    bool neverAnswered = false;
    // A held answer made only as it is released: the request it answers is
    // applied then, after whatever reached the service meanwhile.
    std::function<ScriptedResponse()> madeOnRelease;

    static ScriptedResponse json(int status, const QJsonValue& value);
    static ScriptedResponse text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain");
    static ScriptedResponse empty(int status);
    static ScriptedResponse dropped();
    static ScriptedResponse closed();
    static ScriptedResponse unanswered();

    ScriptedResponse& after(std::chrono::milliseconds wait) { delay = wait; return *this; }
    ScriptedResponse& heldBack() { held = true; return *this; }
    ScriptedResponse& withHeader(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
        return *this;
    }
};

// A scripted HTTP service on 127.0.0.1 at a free port, for every test that
// talks to the network. Answers are set per method and path; every request is
// recorded. Requests nobody scripted get a 404 with a JSON error body.
class FakeService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", ready to serve as the API base address.
    QString baseUrl() const;

    // Queues answers for `method` and `path` (no query): they are used in
    // order, and the last one keeps answering once the others are used up.
    void script(const QByteArray& method, const QString& path, const ScriptedResponse& response);
    void script(const QByteArray& method, const QString& path, const QList<ScriptedResponse>& responses);
    // Answers `method` and `path` by calling `handler` for each request.
    void handle(const QByteArray& method, const QString& path, Handler handler);
    // Answers every request no route matches.
    void setFallback(Handler handler);
    void clearScripts();

    // While refusing, nobody can connect: a new connection is refused
    // before any request is sent (one already open still serves).
    void setRefusingConnections(bool refusing);
    // Sends every answer held back so far (see `ScriptedResponse::held`).
    void releaseHeldAnswers();
    // Sends one of them: 0 is the one held longest.
    void releaseHeldAnswer(qsizetype index);
    qsizetype heldAnswerCount() const { return m_heldAnswers.size(); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QByteArray& method, const QString& path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const pellor::test::RecordedRequest& request);

private:
    struct Route {
        QList<ScriptedResponse> queue;
        Handler handler;
    };
    ScriptedResponse answerFor(const RecordedRequest& request);
    static QString routeKey(const QByteArray& method, const QString& path);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QHash<QString, Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QList<std::function<void()>> m_heldAnswers;
    QList<std::shared_ptr<void>> m_unanswered; // kept open until the service goes
};

} // namespace pellor::test

Q_DECLARE_METATYPE(pellor::test::ScriptedResponse)
Q_DECLARE_METATYPE(pellor::test::RecordedRequest)
