#pragma once

// The pieces of the store's stress benchmarks: the items both connections
// write, the store writer saving long parts back to back on a thread of its
// own, and a sampler of the log's size.

#include "persistence/LocalItem.h"
#include "persistence/ModelContainer.h"

#include <QFile>
#include <QString>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace pellor::bench {

// How long each stress runs: the environment variable's seconds, or 3.
inline double stressSeconds(const char* variable)
{
    const double given = qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable).toDouble() : 0.0;
    return given > 0 ? given : 3.0;
}

inline LocalItem stressItem(const QUuid& boardId, qint64 number, const QString& text)
{
    LocalItem item;
    item.id = QUuid::createUuid();
    item.content = text;
    item.boardId = boardId;
    item.createdBy = boardId;
    item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + number, Qt::UTC);
    item.updatedAt = item.createdAt;
    item.order = number;
    return item;
}

inline qint64 fileSize(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 ? qint64(status.st_size) : 0;
}

// The store writer saving parts of 300 items of 2 KB back to back, as a sync
// of thousands of changes does, until it is destroyed. `setUp` may change its
// connection first.
class StoreWriterStress {
public:
    StoreWriterStress(const QString& path, const QUuid& boardId, std::function<void(ModelContainer&)> setUp = {})
        : m_thread([this, path, boardId, setUp] {
            ModelContainer store(path, ModelContainer::Commits::syncedHere);
            if (setUp)
                setUp(store);
            const QString text(2048, QLatin1Char('w'));
            qint64 number = 0;
            while (!m_stopping) {
                store.mainContext().transaction([&] {
                    for (int row = 0; row < 300; ++row)
                        store.mainContext().insert(stressItem(boardId, ++number, text));
                });
                ++m_parts;
                store.mainContext().letWaitingWritersIn();
            }
        })
    {
    }
    ~StoreWriterStress() { stop(); }

    // Ends the part under way and returns how many parts were saved.
    int stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_parts;
    }

private:
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_parts = 0;
    std::thread m_thread;
};

// Reads the size of a store's log every millisecond, keeping the largest.
class LogSizeSampler {
public:
    explicit LogSizeSampler(const QString& storePath)
        : m_log(QFile::encodeName(storePath + QStringLiteral("-wal")))
        , m_thread([this] {
            while (!m_stopping) {
                m_largest = std::max(m_largest.load(), fileSize(m_log));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    ~LogSizeSampler() { stop(); }

    // The largest size seen, the log's size now included, in MiB.
    double stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_largest.load(), fileSize(m_log)) / 1048576.0;
    }
    double nowMiB() const { return fileSize(m_log) / 1048576.0; }

private:
    const QByteArray m_log;
    std::atomic<bool> m_stopping = false;
    std::atomic<qint64> m_largest = 0;
    std::thread m_thread;
};

} // namespace pellor::bench
