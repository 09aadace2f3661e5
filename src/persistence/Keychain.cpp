#include "persistence/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

namespace pellor {

namespace {

// QtKeychain runs its jobs one at a time through an executor that lives in
// the thread that used it first, and only starts the next job once that
// thread has seen the previous one finish. So every job runs on this one
// thread, which lives until the application object goes away.
struct KeychainThread {
    QMutex mutex;
    QThread* thread = nullptr;
    QObject* context = nullptr; // lives in `thread`; jobs are started through it

    static KeychainThread& instance()
    {
        static KeychainThread* const worker = new KeychainThread; // outlives every caller
        return *worker;
    }

    QObject* start()
    {
        QMutexLocker lock(&mutex);
        if (context)
            return context;
        if (!QCoreApplication::instance())
            return nullptr;
        thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        context = new QObject;
        context->moveToThread(thread);
        QObject::connect(thread, &QThread::finished, context, &QObject::deleteLater);
        thread->start();
        qAddPostRoutine([] { instance().stop(); });
        return context;
    }

    void stop()
    {
        QMutexLocker lock(&mutex);
        if (!thread)
            return;
        thread->quit();
        thread->wait();
        delete thread;
        thread = nullptr;
        context = nullptr;
    }
};

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Starts the job made by `makeJob` on the keychain thread and waits for its
// end. Nothing when the job could not run or did not finish in time.
std::optional<JobOutcome> runJob(std::function<QKeychain::Job*()> makeJob, std::chrono::milliseconds timeout)
{
    QObject* const context = KeychainThread::instance().start();
    if (!context || QThread::currentThread() == context->thread())
        return std::nullopt;
    auto promise = std::make_shared<std::promise<JobOutcome>>();
    std::future<JobOutcome> outcome = promise->get_future();
    const bool queued = QMetaObject::invokeMethod(
        context,
        [makeJob = std::move(makeJob), promise] {
            QKeychain::Job* const job = makeJob();
            job->setAutoDelete(true);
            job->setInsecureFallback(false); // never plain text on disk
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
                JobOutcome result;
                result.error = finished->error();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    result.data = read->binaryData();
                promise->set_value(std::move(result));
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (!queued || outcome.wait_for(timeout) != std::future_status::ready)
        return std::nullopt;
    return outcome.get();
}

} // namespace

Keychain::Keychain(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

std::optional<QString> Keychain::read(const QString& account)
{
    const auto outcome = runJob(
        [account] {
            auto* job = new QKeychain::ReadPasswordJob(serviceName());
            job->setKey(account);
            return job;
        },
        m_timeout);
    if (!outcome || outcome->error != QKeychain::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(outcome->data);
    if (decoder.hasError())
        return std::nullopt; // bytes that are not a token we wrote
    return text;
}

void Keychain::save(const QString& token, const QString& account)
{
    runJob(
        [token, account] {
            auto* job = new QKeychain::WritePasswordJob(serviceName());
            job->setKey(account);
            job->setTextData(token);
            return job;
        },
        m_timeout);
}

void Keychain::remove(const QString& account)
{
    runJob(
        [account] {
            auto* job = new QKeychain::DeletePasswordJob(serviceName());
            job->setKey(account);
            return job;
        },
        m_timeout);
}

} // namespace pellor
