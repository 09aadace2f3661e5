#pragma once

#include "persistence/LocalBoard.h"
#include "persistence/LocalItem.h"
#include "persistence/RowReader.h"
#include "persistence/StoreError.h"
#include "persistence/StorePredicate.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace pellor {

// Reads and writes the boards and items of one store. Every call writes
// through at once: a single change commits on its own, and changes made
// inside `transaction` commit together or not at all. Failures throw
// StoreError. Belongs to the thread that made its container (the main thread).
class ModelContext {
public:
    enum class ItemOrder {
        store,             // whatever order the store returns
        newestUpdateFirst, // by updatedAt, most recent first
    };

    // `storeFile` is the file the connection reads and writes; none for a
    // store held only in memory.
    explicit ModelContext(const QString& connectionName, QString storeFile = {});
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    QList<LocalBoard> fetchBoards(const StorePredicate& predicate = StorePredicate::all());
    QList<LocalItem> fetchItems(const StorePredicate& predicate, ItemOrder order = ItemOrder::store);
    // The matching items that are not soft-deleted, read straight into the
    // records the boards hold: what loading a board shows.
    QList<Item> fetchShownItems(const StorePredicate& predicate, ItemOrder order = ItemOrder::store);
    qint64 countBoards(const StorePredicate& predicate);
    qint64 countItems(const StorePredicate& predicate);

    // A model whose id is already stored replaces that record, so the store
    // never holds two records with one id.
    void insert(const LocalBoard& board);
    void insert(const LocalItem& item);

    // Rewrites the stored record with the model's id; false when none is stored.
    bool update(const LocalBoard& board);
    bool update(const LocalItem& item);

    // The number of records removed.
    int deleteBoards(const StorePredicate& predicate);
    int deleteItems(const StorePredicate& predicate);

    // Runs `body` in one transaction. A transaction opened inside another
    // joins it. When `body` throws, or the commit fails, everything it wrote
    // is rolled back and the error reaches the caller.
    template <typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body>;
    // Runs `body`, which only reads, on one consistent view of the store
    // without taking the write lock: other connections write meanwhile, and
    // it sees none of that. A transaction opened inside it joins it, so the
    // reads of the operations above can be used; they must not write.
    template <typename Body>
    auto readTransaction(Body&& body) -> std::invoke_result_t<Body>;
    bool inTransaction() const { return m_depth > 0; }
    // Commits a write that changes nothing (the schema version, written
    // again as it is). Throws as a change would when the store cannot take
    // one now: for an operation that must not ask the service for what this
    // computer could not keep afterwards.
    void checkWritable();
    // Between two transactions of a long run of writes: lets another
    // connection of this process that waits for the store write first.
    void letWaitingWritersIn();

    // One statement of the store's own with bound values, for the few
    // changes the calls above do not express; the number of rows it changed.
    int run(const QString& sql, const QVariantList& values = {});
    // One query of the store's own with bound values, read forward. Calls
    // with the same text share one statement: let the reader go before the
    // same query runs again.
    RowReader select(const QString& sql, const QVariantList& values = {});

    // For tests: the statement after the next `statements` ones fails, commits
    // counted, as a full disk or a damaged file would.
    void failAfterStatements(int statements);
    // The failure asked for above and not yet reached, which is then off.
    std::optional<int> takeInjectedFailure() { return std::exchange(m_failAfter, std::nullopt); }
    // For tests and benchmarks: the next piece of work a background store
    // does on this context's behalf first runs `gate` on its own thread,
    // before it touches the store (to hold it there, or to tell it began).
    void holdNextBackgroundWork(std::function<void()> gate) { m_backgroundGate = std::move(gate); }
    std::function<void()> takeBackgroundGate() { return std::exchange(m_backgroundGate, {}); }

    // Expires when this context is destroyed: work that awaits between two
    // uses of the context (a service call, say) asks it before going on.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    QSqlDatabase database() const { return m_database; }
    // The store's file, for a second connection to the same store; empty
    // when the store is held only in memory.
    const QString& storeFile() const { return m_storeFile; }
    // The SQLite connection under a Qt connection; none when it is not SQLite's.
    static sqlite3* handleOf(const QSqlDatabase& database);
    sqlite3* handle();

    // Every change from now on fails with `refusal`: a store that can only be read.
    void refuseWrites(const StoreError& refusal) { m_refusal = refusal; }
    // Why changes are refused; empty while they are not.
    QString refusedWrites() const { return m_refusal ? m_refusal->message() : QString(); }

private:
    template <typename Record>
    QList<Record> readItems(const StorePredicate& predicate, ItemOrder order, bool skipsDeleted);
    // Runs `body` in the transaction just begun: commits it, or abandons it
    // and passes the failure on.
    template <typename Body>
    auto completeTransaction(Body&& body) -> std::invoke_result_t<Body>;
    void beginTransaction();
    void beginReading();
    void commitTransaction();
    void abandonTransaction();
    void consumeInjectedFailure();
    void throwIfWritesRefused() const;
    // Runs a statement through SQLite itself, prepared once per text. Texts
    // are bound as UTF-8: Qt's driver binds UTF-16, whose opening U+FEFF
    // SQLite takes for a byte-order mark.
    RowReader read(const QString& sql, const QVariantList& values);
    qint64 countRows(const QString& table, const StorePredicate& predicate);

    QSqlDatabase m_database;
    QString m_storeFile;
    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_rowStatements;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::optional<int> m_failAfter;
    std::function<void()> m_backgroundGate;
    std::optional<StoreError> m_refusal;
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>();
};

template <typename Body>
auto ModelContext::transaction(Body&& body) -> std::invoke_result_t<Body>
{
    beginTransaction();
    return completeTransaction(std::forward<Body>(body));
}

template <typename Body>
auto ModelContext::readTransaction(Body&& body) -> std::invoke_result_t<Body>
{
    beginReading();
    return completeTransaction(std::forward<Body>(body));
}

template <typename Body>
auto ModelContext::completeTransaction(Body&& body) -> std::invoke_result_t<Body>
{
    using Result = std::invoke_result_t<Body>;
    if constexpr (std::is_void_v<Result>) {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            abandonTransaction();
            throw;
        }
        commitTransaction();
    } else {
        std::optional<Result> result;
        try {
            result.emplace(std::forward<Body>(body)());
        } catch (...) {
            abandonTransaction();
            throw;
        }
        commitTransaction();
        return std::move(*result);
    }
}

} // namespace pellor
