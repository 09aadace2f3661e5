#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkReply;

namespace pellor::test {

// The time-outs of one client's requests, in the test's hands: a request
// waits for its answer until the test times it out. So a busy machine never
// times out a request the test means to be answered, and a request meant to
// time out costs no waiting. One that waits until a guard long enough that
// only a hang reaches it ends the test program, naming the request.
class DrivenTimeouts {
public:
    explicit DrivenTimeouts(std::chrono::milliseconds hangGuard = std::chrono::minutes(2));

    // For the client's options (NetworkService::Options::timeOut).
    std::function<void(QNetworkReply* reply, std::chrono::milliseconds timeout)> watcher() const;

    // Times out, from the event loop, the requests with this method and path
    // that still wait for their answer; says how many.
    int timeOut(const QByteArray& method, const QString& path);

private:
    std::chrono::milliseconds m_hangGuard;
    std::shared_ptr<QList<QPointer<QNetworkReply>>> m_waiting;
};

} // namespace pellor::test
