#pragma once

#include "persistence/ModelContext.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pellor {

class ModelContainer;

// A second connection to a store file, on a thread of its own, for writes
// too large to make while the window waits (a sync that brings thousands of
// changes). Work runs there one piece at a time, each in whatever
// transaction it opens; the caller resumes on its own thread afterwards.
//
// While a piece holds the write lock, the other connection's writes wait for
// it (StoreWriterTurns) and its reads see the store as it was; large writes
// therefore go in short transactions (SyncAnswerWriter).
class BackgroundStore {
public:
    explicit BackgroundStore(QString path);
    // Waits for the pieces already handed over; their callers never resume.
    ~BackgroundStore();
    BackgroundStore(const BackgroundStore&) = delete;
    BackgroundStore& operator=(const BackgroundStore&) = delete;

    const QString& path() const { return m_path; }

    // Runs `work` with the background connection's context and hands back
    // what it returns, or throws what it threw. A failure injected into
    // `origin` for tests (`failAfterStatements`), and a gate set there
    // (`holdNextBackgroundWork`), apply to the work done on its behalf.
    template <typename Result>
    QCoro::Task<Result> perform(ModelContext& origin, std::function<Result(ModelContext&)> work);
    // The same, for work that test hooks set on a context leave alone.
    template <typename Result>
    QCoro::Task<Result> perform(std::function<Result(ModelContext&)> work);

private:
    struct Completion {
        BackgroundStore* store;
        std::function<void()> work;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}
    };

    void post(std::function<void()> work, std::function<void()> done);
    ModelContext& context(); // on the background thread only

    QString m_path;
    QThread m_thread;
    QObject* m_worker;                         // lives on m_thread
    std::unique_ptr<ModelContainer> m_container; // made, used and closed on m_thread
    QObject m_receiver;                        // where finished work reports back
};

template <typename Result>
QCoro::Task<Result> BackgroundStore::perform(ModelContext& origin, std::function<Result(ModelContext&)> work)
{
    const std::optional<int> injected = origin.takeInjectedFailure();
    const std::function<void()> gate = origin.takeBackgroundGate();
    std::function<Result(ModelContext&)> hooked = [&](ModelContext& background) {
        if (gate)
            gate();
        if (injected)
            background.failAfterStatements(*injected);
        try {
            Result result = work(background);
            background.takeInjectedFailure();
            return result;
        } catch (...) {
            background.takeInjectedFailure();
            throw;
        }
    };
    co_return co_await perform<Result>(std::move(hooked));
}

template <typename Result>
QCoro::Task<Result> BackgroundStore::perform(std::function<Result(ModelContext&)> work)
{
    std::optional<Result> result;
    std::exception_ptr failure;
    // The frame outlives the work: it resumes only once the work is done.
    // Named rather than a temporary: g++ 12 destroys a temporary with
    // members in a co_await expression twice.
    Completion completion{this, [&] {
                            try {
                                result.emplace(work(context()));
                            } catch (...) {
                                failure = std::current_exception();
                            }
                        }};
    co_await completion;
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

} // namespace pellor
