#pragma once

#include "model/NotificationFeed.h"

#include <QJsonObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace pellor {

class NetworkService;
struct ApiRequest;

// The notification feed and marking it read.
class NotificationRepository {
public:
    // The body that marks one notification read.
    struct MarkNotificationReadRequest {
        QUuid id;
        QJsonObject toJson() const;
    };

    explicit NotificationRepository(NetworkService& client);

    // The feed with the service's own seven-day unread count.
    QCoro::Task<NotificationFeed> fetchFeed() const;
    QCoro::Task<> markAllRead() const;
    QCoro::Task<> markRead(QUuid id) const;

    // The feed request, for the polling loop that sends it itself.
    static ApiRequest feedRequest(const NetworkService& client);

private:
    NetworkService* m_client;
};

} // namespace pellor
