#include "persistence/Keychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>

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
    std::atomic<int> pendingJobs = 0; // queued or running, for the wait at exit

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
        // A save queued just before quitting (a sign-in, say) still reaches
        // the keyring; a keyring that hangs gets a few seconds, not forever.
        QDeadlineTimer patience(std::chrono::seconds(5));
        while (pendingJobs.load() > 0 && !patience.hasExpired())
            QThread::msleep(10);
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

// Starts the job made by `makeJob` on the keychain thread. `done` runs there
// exactly once: with the job's outcome, or with nothing when the keyring has
// not answered within `timeout`. False when the job could not be queued.
bool queueJob(std::function<QKeychain::Job*()> makeJob, std::chrono::milliseconds timeout,
              std::function<void(std::optional<JobOutcome>)> done)
{
    KeychainThread& worker = KeychainThread::instance();
    QObject* const context = worker.start();
    if (!context || QThread::currentThread() == context->thread())
        return false;
    ++worker.pendingJobs;
    const bool queued = QMetaObject::invokeMethod(
        context,
        [context, &worker, makeJob = std::move(makeJob), timeout, done = std::move(done)] {
            auto answered = std::make_shared<bool>(false); // touched on this thread only
            auto answer = [answered, done, &worker](std::optional<JobOutcome> outcome) {
                if (std::exchange(*answered, true))
                    return;
                done(std::move(outcome));
                --worker.pendingJobs;
            };
            QKeychain::Job* const job = makeJob();
            job->setAutoDelete(true);
            job->setInsecureFallback(false); // never plain text on disk
            QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) {
                JobOutcome result;
                result.error = finished->error();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    result.data = read->binaryData();
                answer(std::move(result));
            });
            // A locked keyring may wait for a prompt nobody answers.
            QTimer::singleShot(timeout, context, [answer] { answer(std::nullopt); });
            job->start();
        },
        Qt::QueuedConnection);
    if (!queued)
        --worker.pendingJobs;
    return queued;
}

// Starts the job and waits for its end. Nothing when the job could not run
// or did not finish in time.
std::optional<JobOutcome> runJob(std::function<QKeychain::Job*()> makeJob, std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<std::promise<std::optional<JobOutcome>>>();
    std::future<std::optional<JobOutcome>> outcome = promise->get_future();
    if (!queueJob(std::move(makeJob), timeout,
                  [promise](std::optional<JobOutcome> result) { promise->set_value(std::move(result)); }))
        return std::nullopt;
    if (outcome.wait_for(timeout) != std::future_status::ready)
        return std::nullopt;
    return outcome.get();
}

std::function<QKeychain::Job*()> readJob(const QString& service, const QString& account)
{
    return [service, account] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        return job;
    };
}

std::optional<QString> tokenFrom(const std::optional<JobOutcome>& outcome)
{
    if (!outcome || outcome->error != QKeychain::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(outcome->data);
    if (decoder.hasError())
        return std::nullopt; // bytes that are not a token we wrote
    return text;
}

} // namespace

Keychain::Keychain(std::chrono::milliseconds timeout, const QString& service)
    : m_timeout(timeout)
    , m_service(service)
{
}

std::optional<QString> Keychain::read(const QString& account)
{
    return tokenFrom(runJob(readJob(m_service, account), m_timeout));
}

QCoro::Task<std::optional<QString>> Keychain::readLater(const QString& account)
{
    // The answer comes back to this thread through the future; the thread
    // goes on with its events meanwhile.
    auto promise = std::make_shared<QPromise<std::optional<JobOutcome>>>();
    QFuture<std::optional<JobOutcome>> answer = promise->future();
    promise->start();
    const bool queued = queueJob(readJob(m_service, account), m_timeout, [promise](std::optional<JobOutcome> outcome) {
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    if (!queued)
        co_return std::nullopt;
    const std::optional<JobOutcome> outcome = co_await answer;
    co_return tokenFrom(outcome);
}

// Writes and deletions are queued and not awaited: the keyring runs its jobs
// in order, so a later read sees them, and a keyring that hangs never holds
// up the caller.
void Keychain::save(const QString& token, const QString& account)
{
    queueJob(
        [service = m_service, token, account] {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setTextData(token);
            return job;
        },
        m_timeout, [](std::optional<JobOutcome>) {});
}

void Keychain::remove(const QString& account)
{
    queueJob(
        [service = m_service, account] {
            auto* job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        m_timeout, [](std::optional<JobOutcome>) {});
}

} // namespace pellor
