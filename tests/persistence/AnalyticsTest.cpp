/*
 * Runs Analytics and its AnalyticsClient against a small HTTP server in the same process and looks
 * at what arrives. A test builds a config that points at the server, calls configure, which queues
 * app_opened, tracks events and flushes; the recorded requests then show names, properties,
 * identity and headers. The flush interval is an hour except in the timer test, so a request
 * leaves when a test asks for it. Server and client both need the event loop, which the waiting
 * helpers run.
 */
#include "persistence/Analytics.h"
#include "persistence/AnalyticsClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace pellor;

namespace {

// A scripted analytics endpoint on 127.0.0.1: records every request and
// answers each with the next status of its script (200 once it runs out).
class ScriptedEndpoint : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    // Listens on a port the system picks, so test programs can run side by side. The url is only
    // right once this has run.
    ScriptedEndpoint()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedEndpoint::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/track").arg(m_server.serverPort())); }
    // Answers are taken from the front, one for each complete request, so a test fills the list
    // before it flushes.
    QList<int> statuses;
    QList<Request> requests;

signals:
    void requestReceived();

private:
    // One newConnection signal may stand for several waiting sockets, so the loop takes them until
    // none is left.
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A request may arrive in several pieces. The buffer is shared with the handler, which
            // outlives this function and is called again for each piece.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                // The blank line that ends the headers is not here yet; the next readyRead carries
                // on with the same buffer.
                if (headerEnd < 0)
                    return;
                Request request;
                // Splitting at the line feed leaves a carriage return at the end of each line,
                // which trimmed() takes off below.
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> start = lines.first().trimmed().split(' ');
                // value() gives an empty array for a part that is absent, so a malformed start
                // line fails a comparison instead of reading out of range.
                request.method = start.value(0);
                request.path = start.value(1);
                for (qsizetype index = 1; index < lines.size(); ++index) {
                    const qsizetype colon = lines[index].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[index].left(colon).trimmed().toLower(), lines[index].mid(colon + 1).trimmed());
                }
                // Without a content-length the lookup gives an empty array, which converts to 0,
                // and the request counts as complete after its headers.
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // The 4 is the length of the two line breaks that end the headers. Until the
                // announced body has arrived, the headers are simply parsed again at the next
                // piece.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                request.body = buffer->mid(headerEnd + 4, length);
                // Emptied once the request is taken out, so a further readyRead does not find the
                // same request again.
                buffer->clear();
                const int status = statuses.isEmpty() ? 200 : statuses.takeFirst();
                socket->write(QStringLiteral("HTTP/1.1 %1 Scripted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                  .arg(status)
                                  .toLatin1());
                // Closes only after the answer has been written out. Each request therefore comes
                // on a connection of its own, as the Connection header announces.
                socket->disconnectFromHost();
                // Recorded before the signal, so a listener finds the request in the list.
                requests.append(request);
                emit requestReceived();
            });
        }
    }

    QTcpServer m_server;
};

// The token is the one setting the tests vary from the start; without one, analytics stays off.
// The fixed version and build are what sendsEventsWithCommonProperties looks for in the events.
AnalyticsConfig configFor(const ScriptedEndpoint& endpoint, const std::optional<QString>& token)
{
    AnalyticsConfig config;
    config.token = token;
    config.endpoint = endpoint.url();
    config.flushInterval = std::chrono::hours(1); // tests flush by hand unless they say otherwise
    config.appVersion = QStringLiteral("1.2.3");
    config.appBuild = QStringLiteral("45");
    return config;
}

QJsonArray eventsOf(const ScriptedEndpoint::Request& request)
{
    // A body that is not JSON, or has no such member, gives an empty array, so the names compared
    // afterwards differ and the test fails there.
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray();
}

QStringList namesOf(const QJsonArray& events)
{
    QStringList names;
    for (const QJsonValue event : events)
        names.append(event.toObject().value(QStringLiteral("event")).toString());
    return names;
}

// Flushes and waits until the endpoint has answered.
bool flushAndWait(Analytics& analytics)
{
    // The spy is in place before the flush starts, so the signal cannot be missed. A true result
    // says only that the flush ended within five seconds: a batch answered with 503 or 400 ends it
    // too.
    QSignalSpy finished(analytics.client(), &AnalyticsClient::flushFinished);
    analytics.client()->flush();
    return finished.wait(5000);
}

} // namespace

class AnalyticsTest : public QObject {
    Q_OBJECT
private slots:
    void eventNames()
    {
        // Both the names and the order of allAnalyticsEvents are fixed here, so a new event has to
        // be added to this list at its place.
        const QStringList expected{
            "app_opened",      "sign_in_started", "sign_in_completed", "sign_in_failed",
            "logout",          "board_created",   "board_selected",    "board_joined",
            "board_archived",  "board_deleted",   "board_refresh_completed", "item_added",
            "item_updated",    "item_deleted",    "item_archived",     "item_unarchived",
            "item_merged",     "item_moved",      "item_status_changed", "board_refresh_requested",
            "plan_upgrade_tapped",
        };
        QStringList names;
        for (const AnalyticsEvent event : allAnalyticsEvents())
            names.append(analyticsEventName(event));
        QCOMPARE(names, expected);
    }

    void staysOffWithoutToken_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::newRow("missing") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("white space and line breaks") << std::optional<QString>(QStringLiteral(" \t\n\r "));
    }
    void staysOffWithoutToken()
    {
        QFETCH(std::optional<QString>, token);
        ScriptedEndpoint endpoint;
        Analytics analytics(configFor(endpoint, token));
        // With no usable token the calls do nothing and create no client, so callers need not ask
        // isConfigured before they track or reset.
        analytics.configure();
        analytics.track(AnalyticsEvent::boardCreated, {{QStringLiteral("storage"), QStringLiteral("local")}});
        analytics.reset();
        QVERIFY(!analytics.isConfigured());
        QVERIFY(!analytics.client());
        // Lets the event loop run for a moment; without it a request on its way could not have
        // been recorded yet, and the check below would prove nothing.
        QTest::qWait(50);
        QVERIFY(endpoint.requests.isEmpty());
    }

    void sendsEventsWithCommonProperties()
    {
        ScriptedEndpoint endpoint;
        // The white space around the token must be gone in the authorization header checked below,
        // since a line break cannot stand in a header value.
        Analytics analytics(configFor(endpoint, QStringLiteral("  project-token\n")));
        analytics.configure();
        analytics.configure(); // once only: no second app_opened
        QVERIFY(analytics.isConfigured());
        // The last property has the name of a common one. The event's own value wins: it arrives
        // as "override" while app_opened carries "production".
        analytics.track(AnalyticsEvent::itemAdded, {
                                                       {QStringLiteral("storage"), QStringLiteral("cloud")},
                                                       {QStringLiteral("synced"), false},
                                                       {QStringLiteral("status"), QStringLiteral("TODO")},
                                                       {QStringLiteral("environment"), QStringLiteral("override")},
                                                   });
        QVERIFY(flushAndWait(analytics));

        QCOMPARE(endpoint.requests.size(), 1);
        const ScriptedEndpoint::Request& request = endpoint.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/track"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer project-token"));
        QVERIFY(request.headers.value("content-type").startsWith("application/json"));
        QVERIFY(!request.body.contains("project-token")); // the token never rides inside an event

        const QJsonArray events = eventsOf(request);
        QCOMPARE(namesOf(events), QStringList({"app_opened", "item_added"}));
        const QJsonObject opened = events[0].toObject().value(QStringLiteral("properties")).toObject();
        QCOMPARE(opened.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.3"));
        QCOMPARE(opened.value(QStringLiteral("app_build")).toString(), QStringLiteral("45"));
        QVERIFY(!opened.value(QStringLiteral("os_version")).toString().isEmpty());
        QCOMPARE(opened.value(QStringLiteral("environment")).toString(), QStringLiteral("production"));
        // Version, build, system version and environment, and nothing more: an event without
        // properties of its own sends exactly the common ones.
        QCOMPARE(opened.size(), 4);
        const QJsonObject added = events[1].toObject().value(QStringLiteral("properties")).toObject();
        QCOMPARE(added.value(QStringLiteral("storage")).toString(), QStringLiteral("cloud"));
        // Compared as a JSON value, because toBool() would also give false for a missing member or
        // for a text.
        QCOMPARE(added.value(QStringLiteral("synced")), QJsonValue(false));
        QCOMPARE(added.value(QStringLiteral("status")).toString(), QStringLiteral("TODO"));
        QCOMPARE(added.value(QStringLiteral("environment")).toString(), QStringLiteral("override"));
        // The batch was answered with 200, so it has left the queue.
        QCOMPARE(analytics.client()->queuedCount(), 0);
    }

    void versionLeftOutWhenTheBuildHasNone()
    {
        ScriptedEndpoint endpoint;
        AnalyticsConfig config = configFor(endpoint, QStringLiteral("token"));
        config.appVersion = std::nullopt;
        // Built without a token, so the events can only come from the config handed to configure.
        Analytics analytics(configFor(endpoint, std::nullopt)); // the app's own settings replace the build's
        analytics.configure(config);
        QVERIFY(flushAndWait(analytics));
        const QJsonObject properties = eventsOf(endpoint.requests.first())[0].toObject().value(QStringLiteral("properties")).toObject();
        QVERIFY(!properties.contains(QStringLiteral("app_version")));
        QVERIFY(properties.contains(QStringLiteral("os_version")));
        QCOMPARE(properties.value(QStringLiteral("environment")).toString(), QStringLiteral("production"));
    }

    void resetStartsANewIdentity()
    {
        ScriptedEndpoint endpoint;
        Analytics analytics(configFor(endpoint, QStringLiteral("token")));
        analytics.reset(); // before configure: nothing to reset
        analytics.configure();
        analytics.track(AnalyticsEvent::logout);
        analytics.reset();
        QVERIFY(analytics.isConfigured());
        // All three events wait in the same queue and leave in one request, yet this one must
        // carry the new identity: a reset leaves the events tracked before it as they were.
        analytics.track(AnalyticsEvent::signInCompleted, {{QStringLiteral("method"), QStringLiteral("google")}});
        QVERIFY(flushAndWait(analytics));

        const QJsonArray events = eventsOf(endpoint.requests.first());
        QCOMPARE(namesOf(events), QStringList({"app_opened", "logout", "sign_in_completed"}));
        const auto identity = [&](int index) { return events[index].toObject().value(QStringLiteral("distinct_id")).toString(); };
        QCOMPARE(identity(0), identity(1));
        // An empty identity would also differ from the old one, so it is ruled out first.
        QVERIFY(!identity(2).isEmpty());
        QVERIFY(identity(2) != identity(1));
    }

    void failedDeliveryIsRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("retried");
        QTest::newRow("service error") << 503 << true;
        QTest::newRow("too many requests") << 429 << true;
        QTest::newRow("refused batch") << 400 << false;
    }
    void failedDeliveryIsRetried()
    {
        QFETCH(int, status);
        QFETCH(bool, retried);
        ScriptedEndpoint endpoint;
        // Only the first request gets this status; the script is then empty and the second is
        // answered with 200.
        endpoint.statuses = {status};
        Analytics analytics(configFor(endpoint, QStringLiteral("token")));
        analytics.configure();
        QVERIFY(flushAndWait(analytics));
        analytics.track(AnalyticsEvent::boardSelected, {{QStringLiteral("storage"), QStringLiteral("local")},
                                                        {QStringLiteral("state"), QStringLiteral("active")}});
        QVERIFY(flushAndWait(analytics));
        QCOMPARE(endpoint.requests.size(), 2);
        // After 503 or 429 app_opened stays queued and goes out ahead of the newer event. After
        // 400 the batch is dropped, as the same content would be refused again.
        QCOMPARE(namesOf(eventsOf(endpoint.requests[1])),
                 retried ? QStringList({"app_opened", "board_selected"}) : QStringList({"board_selected"}));
    }

    void flushesOnItsTimer()
    {
        ScriptedEndpoint endpoint;
        AnalyticsConfig config = configFor(endpoint, QStringLiteral("token"));
        config.flushInterval = std::chrono::milliseconds(30);
        Analytics analytics(config);
        analytics.configure();
        // Made after configure but before the event loop runs again, and the endpoint handles
        // connections only in that loop, so the request cannot come too early.
        QSignalSpy received(&endpoint, &ScriptedEndpoint::requestReceived);
        QVERIFY(received.wait(5000));
        QCOMPARE(namesOf(eventsOf(endpoint.requests.first())), QStringList({"app_opened"}));
    }
};

QTEST_GUILESS_MAIN(AnalyticsTest)
#include "AnalyticsTest.moc"
