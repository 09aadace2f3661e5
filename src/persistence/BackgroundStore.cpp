/*
 * Runs store work on one thread of its own, in posting order, and queues each completion to
 * m_receiver. The connection opens at the first call to context and is closed by the destructor
 * after the work already posted.
 */
#include "persistence/BackgroundStore.h"

#include "persistence/ModelContainer.h"

#include <QMetaObject>

namespace pellor {

BackgroundStore::BackgroundStore(QString path)
    : m_path(std::move(path))
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("pellor-store-writer"));
    m_worker->moveToThread(&m_thread);
    // The worker has no parent and lives on the other thread, so it is deleted as that thread
    // finishes.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BackgroundStore::~BackgroundStore()
{
    // What was handed over still runs; then the connection closes on the
    // thread that opened it.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            m_container.reset();
            m_thread.quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

void BackgroundStore::Completion::await_suspend(std::coroutine_handle<> waiting)
{
    // The coroutine resumes on m_receiver's thread, only after its work has run.
    store->post(std::move(work), [waiting] { waiting.resume(); });
}

void BackgroundStore::post(std::function<void()> work, std::function<void()> done)
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, work = std::move(work), done = std::move(done)] {
            work();
            // Dropped with the receiver should the store go first.
            QMetaObject::invokeMethod(&m_receiver, done, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

ModelContext& BackgroundStore::context()
{
    // Meant to be reached from posted work, because the destructor closes the connection on the
    // writer thread.
    if (!m_container)
        m_container = std::make_unique<ModelContainer>(m_path, ModelContainer::Commits::syncedHere);
    return m_container->mainContext();
}

} // namespace pellor
