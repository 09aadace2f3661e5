#pragma once

// The yardstick the store benchmarks compare themselves with: the same rows
// bound into one prepared statement and inserted in one transaction, straight
// through Qt Sql, without our store layer.

#include "model/ItemStatus.h"
#include "model/UuidText.h"
#include "persistence/LocalItem.h"
#include "persistence/StoreSchema.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantList>

#include <chrono>

namespace pellor::bench {

inline double plainInsertMilliseconds = 0; // mean of the plain insert run, for the ratios

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// How many times the plain insert of the same rows one iteration took.
inline void reportRatio(benchmark::State& state, double totalMilliseconds)
{
    if (plainInsertMilliseconds <= 0 || state.iterations() == 0)
        return;
    state.counters["ratio_to_plain_insert"] = totalMilliseconds / double(state.iterations()) / plainInsertMilliseconds;
}

// One stored item as the row the plain insert binds.
inline QVariantList plainRow(const LocalItem& item, bool didSync)
{
    return {uuidText(item.id), item.content, itemStatusText(item.status), uuidText(item.boardId),
            uuidText(item.createdBy), QVariant(), *item.author, item.createdAt.toMSecsSinceEpoch(), item.order,
            item.updatedAt.toMSecsSinceEpoch(), QVariant(), QVariant(), item.revision, didSync ? 1 : 0};
}

// Runs the plain insert once per iteration, timing only the transaction, and
// keeps the mean for reportRatio.
inline void runPlainInsert(benchmark::State& state, const QList<QVariantList>& rows)
{
    double totalMilliseconds = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString name = QStringLiteral("plain-%1").arg(++run);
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
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            database.transaction();
            for (const QVariantList& row : rows) {
                for (int column = 0; column < row.size(); ++column)
                    insert.bindValue(column, row.at(column));
                insert.exec();
            }
            database.commit();
            totalMilliseconds += millisecondsSince(start);
            state.PauseTiming();
        }
        QSqlDatabase::removeDatabase(name);
        state.ResumeTiming();
    }
    plainInsertMilliseconds = totalMilliseconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * rows.size());
}

} // namespace pellor::bench
