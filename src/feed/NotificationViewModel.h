#pragma once

#include "model/NotificationFeed.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace pellor {

class NetworkService;

// The signed-in user's notification feed. While polling is on it fetches the
// feed at once and again a fixed interval after each fetch has ended; it marks
// one notification or all of them read on the service. Failures are kept as
// text in `lastError`, never thrown. Switching polling off (sign-out) clears
// the feed, and anything still in flight from before is dropped when it ends,
// so the previous user's feed never comes back.
class NotificationViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(pellor::NotificationFeed feed READ feed NOTIFY feedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isPopoverPresented READ isPopoverPresented WRITE setPopoverPresented NOTIFY popoverPresentedChanged)

public:
    // The three service calls; the app's come from NotificationRepository.
    struct Service {
        std::function<QCoro::Task<NotificationFeed>()> fetchFeed;
        std::function<QCoro::Task<>()> markAllRead;
        std::function<QCoro::Task<>(QUuid id)> markRead;

        static Service on(NetworkService& client);
    };

    static constexpr std::chrono::milliseconds defaultPollInterval = std::chrono::seconds(300);

    explicit NotificationViewModel(Service service, std::chrono::milliseconds pollInterval = defaultPollInterval,
                                   QObject* parent = nullptr);

    const NotificationFeed& feed() const { return m_feed; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    bool isPopoverPresented() const { return m_isPopoverPresented; }
    void setPopoverPresented(bool presented);
    bool isPollingEnabled() const { return m_pollingEnabled; }
    // True while the wait before the next poll pass is running.
    bool isPollScheduled() const { return m_pollTimer.isActive(); }

    void setPollingEnabled(bool enabled);

    QCoro::Task<> loadFeed();
    // Does nothing while nothing is unread; otherwise asks the service, then reloads.
    QCoro::Task<> markAllRead();
    // Asks the service first; the local feed changes only once it agreed.
    QCoro::Task<> markRead(NotificationItem item);

signals:
    void feedChanged();
    void isLoadingChanged();
    void lastErrorChanged();
    void popoverPresentedChanged();

private:
    QCoro::Task<> pollPass();
    void markReadLocally(const QUuid& id);
    void setFeed(NotificationFeed feed);
    void setLoading(bool loading);
    void setLastError(std::optional<QString> error);

    Service m_service;
    QTimer m_pollTimer;
    NotificationFeed m_feed;
    bool m_isLoading = false;
    std::optional<QString> m_lastError;
    bool m_isPopoverPresented = false;
    bool m_pollingEnabled = false;
    // Bumped when polling is switched off: answers of an older session are dropped.
    quint64 m_session = 0;
};

} // namespace pellor
