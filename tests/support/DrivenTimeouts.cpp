#include "DrivenTimeouts.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace pellor::test {

namespace {

QByteArray methodOf(const QNetworkReply& reply)
{
    const QByteArray verb = reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    if (!verb.isEmpty())
        return verb.toUpper();
    switch (reply.operation()) {
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    default: return {};
    }
}

} // namespace

DrivenTimeouts::DrivenTimeouts(std::chrono::milliseconds hangGuard)
    : m_hangGuard(hangGuard)
    , m_waiting(std::make_shared<QList<QPointer<QNetworkReply>>>())
{
}

std::function<void(QNetworkReply*, std::chrono::milliseconds)> DrivenTimeouts::watcher() const
{
    return [waiting = m_waiting, guard = m_hangGuard](QNetworkReply* reply, std::chrono::milliseconds) {
        waiting->removeIf([](const QPointer<QNetworkReply>& held) { return !held || held->isFinished(); });
        waiting->append(reply);
        // A request the test never ends nor the service answers is the
        // test's own fault: said with its name, not waited out.
        QTimer::singleShot(guard, reply, [reply] {
            qFatal("%s %s waited for its answer until the guard against a hang ran out",
                   methodOf(*reply).constData(), qPrintable(reply->url().path()));
        });
    };
}

int DrivenTimeouts::timeOut(const QByteArray& method, const QString& path)
{
    int ended = 0;
    for (const QPointer<QNetworkReply>& reply : std::as_const(*m_waiting)) {
        if (!reply || reply->isFinished() || methodOf(*reply) != method.toUpper() || reply->url().path() != path)
            continue;
        // As the transfer's own time-out does: from the event loop, never
        // inside whatever the caller is in the middle of.
        QMetaObject::invokeMethod(
            reply, [reply] { if (reply && !reply->isFinished()) reply->abort(); }, Qt::QueuedConnection);
        ++ended;
    }
    return ended;
}

} // namespace pellor::test
