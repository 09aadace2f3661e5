/*
 * Keeps a notification feed in step with a service and announces changes by signals. Polling runs
 * as a chain: pollPass() awaits loadFeed(), then starts a timer whose timeout begins the next
 * pass. Each coroutine notes m_session and takes a QPointer to the object before it waits, and
 * checks them afterwards, so a late answer neither touches a destroyed object nor refills a feed
 * that was cleared. State changes go through the setters, which emit the matching signal.
 */
#include "feed/NotificationViewModel.h"

#include "api/NotificationRepository.h"
#include "boards/LocalizedErrorText.h"

#include <QDateTime>
#include <QPointer>

namespace pellor {

NotificationViewModel::Service NotificationViewModel::Service::on(NetworkService& client)
{
    const NotificationRepository repository(client);
    // Each closure holds its own copy of the repository, so the service stays usable after this
    // function returns.
    return Service{
        [repository]() { return repository.fetchFeed(); },
        [repository]() { return repository.markAllRead(); },
        [repository](QUuid id) { return repository.markRead(id); },
    };
}

NotificationViewModel::NotificationViewModel(Service service, std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{
    // A repeating timer could begin a new pass while a slow fetch is still out; a single shot
    // waits to be started again by pollPass().
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { pollPass(); });
}

void NotificationViewModel::setPopoverPresented(bool presented)
{
    if (m_isPopoverPresented == presented)
        return;
    m_isPopoverPresented = presented;
    emit popoverPresentedChanged();
}

void NotificationViewModel::setPollingEnabled(bool enabled)
{
    // Also keeps a second enable from starting a second chain of passes.
    if (m_pollingEnabled == enabled)
        return;
    m_pollingEnabled = enabled;
    if (enabled) {
        pollPass();
        return;
    }
    m_pollTimer.stop();
    // Raised before the feed is cleared. A fetch begun in session 0 now finds 1 when it ends and
    // drops its answer.
    ++m_session;
    setFeed(NotificationFeed::empty());
    setLastError(std::nullopt);
    setPopoverPresented(false);
}

QCoro::Task<> NotificationViewModel::pollPass()
{
    // If polling goes off and on again during the fetch, it is enabled once more but the session
    // has moved on, so only the newer pass starts the timer.
    const quint64 session = m_session;
    QPointer<NotificationViewModel> self(this);
    co_await loadFeed();
    // The next pass waits a full interval after this one ended, and only
    // while the same polling session is still on.
    if (self && m_pollingEnabled && m_session == session)
        m_pollTimer.start();
}

QCoro::Task<> NotificationViewModel::loadFeed()
{
    const quint64 session = m_session;
    QPointer<NotificationViewModel> self(this);
    setLoading(true);
    std::optional<NotificationFeed> received;
    std::optional<QString> failure;
    try {
        received = co_await m_service.fetchFeed();
    } catch (...) {
        failure = localizedErrorDescription(std::current_exception());
    }
    // Has to come before any use of a member, as the object may have been destroyed during the
    // wait.
    if (!self)
        co_return;
    if (m_session == session) {
        if (received) {
            setFeed(std::move(*received));
            setLastError(std::nullopt);
        } else {
            // The feed fetched earlier stays in place; a failure changes only the error text.
            setLastError(failure);
        }
    }
    setLoading(false);
}

QCoro::Task<> NotificationViewModel::markAllRead()
{
    if (m_feed.unreadCount < 1)
        co_return;
    const quint64 session = m_session;
    QPointer<NotificationViewModel> self(this);
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await m_service.markAllRead();
    } catch (...) {
        failure = localizedErrorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure || m_session != session) {
        if (m_session == session)
            setLastError(failure);
        setLoading(false);
        co_return;
    }
    setLastError(std::nullopt);
    // The loading state is not ended here on success, because loadFeed() does that once its own
    // fetch is over.
    co_await loadFeed();
}

QCoro::Task<> NotificationViewModel::markRead(NotificationItem item)
{
    if (item.readAt)
        co_return;
    const quint64 session = m_session;
    QPointer<NotificationViewModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_service.markRead(item.id);
    } catch (...) {
        failure = localizedErrorDescription(std::current_exception());
    }
    if (!self || m_session != session)
        co_return;
    if (failure) {
        setLastError(failure);
        co_return;
    }
    setLastError(std::nullopt);
    markReadLocally(item.id);
}

void NotificationViewModel::markReadLocally(const QUuid& id)
{
    // The unread count is built up again from the entries instead of being lowered by one. With
    // three items, two of them unread, marking one gives 1; marking it a second time still gives 1
    // and keeps its first read time.
    NotificationFeed updated;
    updated.items.reserve(m_feed.items.size());
    for (NotificationItem entry : m_feed.items) {
        if (entry.id == id && !entry.readAt)
            entry.readAt = QDateTime::currentDateTimeUtc();
        if (!entry.readAt)
            ++updated.unreadCount;
        updated.items.append(std::move(entry));
    }
    setFeed(std::move(updated));
}

void NotificationViewModel::setFeed(NotificationFeed feed)
{
    // Unlike the setters below, this one does not compare first, so feedChanged is emitted even
    // when a poll brings the same feed.
    m_feed = std::move(feed);
    emit feedChanged();
}

void NotificationViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void NotificationViewModel::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

} // namespace pellor
