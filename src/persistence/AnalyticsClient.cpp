/*
 * Collects events in m_queue and posts them in batches to the endpoint when the timer fires or
 * flush is called. A batch leaves the queue when it is sent and returns only if the request failed
 * in a way worth retrying. m_reply marks the request in flight, so at most one runs at a time, and
 * events tracked meanwhile wait for a later flush.
 */
#include "persistence/AnalyticsClient.h"

#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace pellor {

namespace {
constexpr std::chrono::seconds sendTimeout(30);
}

AnalyticsClient::AnalyticsClient(QString token, QUrl endpoint, std::chrono::milliseconds flushInterval, QObject* parent)
    : QObject(parent)
    , m_token(std::move(token))
    , m_endpoint(std::move(endpoint))
    , m_distinctId(uuidText(QUuid::createUuid()))
{
    m_flushTimer.setInterval(flushInterval);
    connect(&m_flushTimer, &QTimer::timeout, this, &AnalyticsClient::flush);
    m_flushTimer.start();
}

void AnalyticsClient::track(const QString& event, const QVariantMap& properties)
{
    m_queue.append(QJsonObject{
        {QStringLiteral("event"), event},
        {QStringLiteral("distinct_id"), m_distinctId},
        {QStringLiteral("time"), WireDate::format(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("properties"), QJsonObject::fromVariantMap(properties)},
    });
    trimQueue();
}

void AnalyticsClient::flush()
{
    if (m_queue.isEmpty() || isSending() || !m_endpoint.isValid())
        return;
    QList<QJsonObject> batch;
    batch.swap(m_queue);
    QJsonArray events;
    for (const QJsonObject& event : batch)
        events.append(event);

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(sendTimeout).count()));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("events"), events}}).toJson(QJsonDocument::Compact);

    QNetworkReply* const reply = m_network.post(request, body);
    m_reply = reply;
    // The lambda keeps its own copy of the batch, which is already gone from the queue, so a
    // failed send can be put back.
    connect(reply, &QNetworkReply::finished, this, [this, reply, batch] { onReplyFinished(reply, batch); });
}

void AnalyticsClient::reset()
{
    // Events already queued keep the identifier they were tracked with.
    m_distinctId = uuidText(QUuid::createUuid());
}

void AnalyticsClient::onReplyFinished(QNetworkReply* reply, QList<QJsonObject> batch)
{
    reply->deleteLater();
    // Cleared before the signal, so a slot on flushFinished may start the next flush at once.
    m_reply.clear();
    // Without an HTTP answer the attribute is empty and status is 0, which counts as neither
    // delivered nor refused.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // A batch the service refused outright would be refused again; anything
    // else (offline, timeout, a busy service) is tried again at the next flush.
    const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
    if (!delivered && !refused) {
        // The older batch goes in front, so trimming drops the oldest: 900 returned plus 200
        // waiting loses the first 100 returned.
        batch.append(m_queue);
        m_queue.swap(batch);
        trimQueue();
    }
    emit flushFinished(delivered);
}

void AnalyticsClient::trimQueue()
{
    if (m_queue.size() > maximumQueued)
        m_queue.remove(0, m_queue.size() - maximumQueued);
}

} // namespace pellor
