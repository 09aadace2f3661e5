#pragma once

#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>

class QNetworkReply;

namespace pellor {

// Our own small analytics client: events are queued in memory and sent as one
// JSON POST per flush, on a timer. The token travels only in the
// Authorization header, never inside an event. Identity is an anonymous
// random identifier that lasts until `reset`.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    // Events beyond this many waiting ones push out the oldest, so a long
    // offline spell cannot grow the queue without end.
    static constexpr qsizetype maximumQueued = 1000;

    AnalyticsClient(QString token, QUrl endpoint, std::chrono::milliseconds flushInterval, QObject* parent = nullptr);

    void track(const QString& event, const QVariantMap& properties);
    // Sends what is queued now; one request at a time.
    void flush();
    // Forgets the current identity; later events carry a new one.
    void reset();

    QString distinctId() const { return m_distinctId; }
    qsizetype queuedCount() const { return m_queue.size(); }
    bool isSending() const { return !m_reply.isNull(); }

signals:
    // After every finished request: whether the service took the batch.
    void flushFinished(bool delivered);

private:
    void onReplyFinished(QNetworkReply* reply, QList<QJsonObject> batch);
    void trimQueue();

    QString m_token;
    QUrl m_endpoint;
    QString m_distinctId;
    QList<QJsonObject> m_queue;
    QNetworkAccessManager m_network;
    QTimer m_flushTimer;
    QPointer<QNetworkReply> m_reply;
};

} // namespace pellor
