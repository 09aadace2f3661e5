#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;

namespace pellor::test {

// Counts the writes made to one store and refuses chosen ones as a full disk
// does (SQLITE_FULL, which the app tells in its full-disk words). A write is
// one commit that puts something on the disk: a transaction, or a statement
// outside one. (A commit whose statements left every row as it was, an
// update whose condition held for none or that wrote the values a row
// held, has nothing for the disk, and no disk refuses it: it is no write.)
// Counted are the writes of the given context's connection and of every
// other connection to the same store file opened once `install` ran (the
// store writer's, which stores the answers of syncs): together, in the
// order they commit.
//
// Whether a commit has anything for the disk shows only once it is over, so
// a refusal is armed for every commit from the one after write n-1 on, until
// one of them turns out to be write n. The refusal goes through RefusingVfs,
// which refuses the writes of every connection in the process while it is
// on: refusing one write alone, it is on from the moment that commit begins
// until it is over; refusing from a write on, it stays on until `allow`.
//
// Watching ends with this object; one watches at a time.
class RefusedWrites {
public:
    enum class Refusal {
        none,
        alone,       // the chosen write fails, the next one passes
        fromThereOn, // the disk is full from the chosen write on
    };

    // Watches, as from now, every connection opened in this process: call it
    // before the store writer of the store to watch opens its connection.
    static void install();

    // Watches the store of a ModelContext (its `handle`, `storeFile` and `lifetime`).
    template <typename Context>
    explicit RefusedWrites(Context& context)
        : RefusedWrites(context.handle(), context.storeFile(), context.lifetime())
    {
    }
    // Watches the store at `storeFile`, of which `connection` is one
    // connection, alive while `connectionAlive` holds.
    RefusedWrites(sqlite3* connection, const QString& storeFile, std::weak_ptr<const void> connectionAlive);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    // Refuses write `write` (counted from 1 since this watch began), and
    // with `fromThereOn` every write after it too.
    void refuse(int write, Refusal refusal);
    // Room again: nothing is refused from now on.
    void allow();

    // Runs on the committing thread as each commit that may write begins,
    // with its number (counted from 1 since this watch began, writes or
    // not); a process killed there leaves that commit out.
    void beforeEachCommit(std::function<void(int commit)> hook);

    // The writes made since this watch began, refused ones included.
    int writes() const;
    // Those whose commit failed while refused.
    int refused() const;
    // The number of the commit that was write `write`: a commit made again
    // the same way is that write again.
    int commitOf(int write) const;
    // What write `write` changed: the statements it ran that change the store.
    QString describe(int write) const;
    // Every write so far, one a line, numbered.
    QString describeAll() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pellor::test
