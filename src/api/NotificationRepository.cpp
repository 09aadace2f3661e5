/*
 * Turns notification actions into calls on a NetworkService: fetching the feed decodes a typed
 * answer, while both marking calls use the untyped `send`, which accepts any 2xx whatever the
 * body. Failures reach the awaiting caller as ApiError.
 */
#include "api/NotificationRepository.h"

#include "api/NetworkService.h"
#include "model/NotificationFeedResponse.h"
#include "model/UuidText.h"

namespace pellor {

QJsonObject NotificationRepository::MarkNotificationReadRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), uuidText(id)}};
}

NotificationRepository::NotificationRepository(NetworkService& client)
    : m_client(&client)
{
}

ApiRequest NotificationRepository::feedRequest(const NetworkService& client)
{
    // The query is part of the path and stays as written.
    return client.makeRequest(QStringLiteral("/api/notifications?readOnly=true"));
}

QCoro::Task<NotificationFeed> NotificationRepository::fetchFeed() const
{
    // Copied out of the member before the wait; after it only the coroutine's own frame is used,
    // so the repository need not outlive the call.
    NetworkService& client = *m_client;
    const NotificationFeedResponse answer = co_await client.send<NotificationFeedResponse>(feedRequest(client));
    co_return answer.toFeed(answer.unreadCount7d);
}

QCoro::Task<> NotificationRepository::markAllRead() const
{
    NetworkService& client = *m_client;
    co_await client.send(client.makeJSONRequest(QStringLiteral("/api/notifications/read-all"), "POST"));
}

QCoro::Task<> NotificationRepository::markRead(QUuid id) const
{
    NetworkService& client = *m_client;
    const MarkNotificationReadRequest body{id};
    // The id goes out in both path and body, each time through uuidText, so the two spellings
    // agree.
    co_await client.send(client.makeJSONRequest(
        QStringLiteral("/api/notifications/") + uuidText(id) + QStringLiteral("/read"), "POST", body.toJson()));
}

} // namespace pellor
