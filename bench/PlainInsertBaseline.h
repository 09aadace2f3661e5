#pragma once

// The yardstick the store benchmarks compare themselves with: the same rows
// bound into one prepared statement and inserted in one transaction, straight
// through Qt Sql, without our store layer.

#include "model/ItemStatus.h"
#include "model/UuidText.h"
#include "persistence/LocalItem.h"
#include "persistence/StoreSchema.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantList>

#include <chrono>
#include <vector>

namespace pellor::bench {

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ratios of a measured time to a baseline timed in the same iteration, so a
// slow or fast spell of the machine weighs on both; reported as their median.
class PairedRatio {
public:
    void add(double measured, double baseline)
    {
        if (baseline > 0)
            m_ratios.push_back(measured / baseline);
    }
    void report(benchmark::State& state, const char* counter) const
    {
        if (!m_ratios.empty())
            state.counters[counter] = median(m_ratios);
    }

private:
    std::vector<double> m_ratios;
};

// One stored item as the row the plain insert binds.
inline QVariantList plainRow(const LocalItem& item, bool didSync)
{
    return {uuidText(item.id), item.content, itemStatusText(item.status), uuidText(item.boardId),
            uuidText(item.createdBy), QVariant(), *item.author, item.createdAt.toMSecsSinceEpoch(), item.order,
            item.updatedAt.toMSecsSinceEpoch(), QVariant(), QVariant(), item.revision, didSync ? 1 : 0};
}

// One plain insert of `rows` into a fresh store file: the milliseconds of
// its transaction alone.
inline double timePlainInsert(const QList<QVariantList>& rows)
{
    static int run = 0;
    QTemporaryDir dir;
    const QString name = QStringLiteral("plain-%1").arg(++run);
    double milliseconds = 0;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(dir.filePath(QStringLiteral("plain.store")));
        database.open();
        QSqlQuery(database).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        QSqlQuery(database).exec(QStringLiteral("PRAGMA synchronous = FULL"));
        StoreSchema::apply(database);
        QSqlQuery insert(database);
        insert.prepare(QStringLiteral("INSERT INTO LocalItem (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(StoreSchema::itemColumns()));
        const auto start = std::chrono::steady_clock::now();
        database.transaction();
        for (const QVariantList& row : rows) {
            for (int column = 0; column < row.size(); ++column)
                insert.bindValue(column, row.at(column));
            insert.exec();
        }
        database.commit();
        milliseconds = millisecondsSince(start);
    }
    QSqlDatabase::removeDatabase(name);
    return milliseconds;
}

// The plain insert as a benchmark of its own, timing only the transaction.
inline void runPlainInsert(benchmark::State& state, const QList<QVariantList>& rows)
{
    for (auto _ : state)
        state.SetIterationTime(timePlainInsert(rows) / 1000.0);
    state.SetItemsProcessed(state.iterations() * rows.size());
}

} // namespace pellor::bench
