// Decoding a large sync answer strictly, beside Qt's bare JSON parse of the
// same bytes. The strict decode (parse included) should stay within twice
// the bare parse; the summary at the end prints the ratio of the medians of
// interleaved repetitions per key style.

#include "model/JsonReader.h"
#include "model/JsonTape.h"
#include "model/SyncResponse.h"
#include "model/UuidText.h"
#include "model/WireDate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include "MedianReporter.h"

#include <cstdio>
#include <map>
#include <string>

using namespace pellor::bench;

namespace {

constexpr int itemCount = 10000;

enum class KeyStyle { own, snake };

QJsonObject itemJson(int index, KeyStyle style)
{
    const auto key = [style](const char* own, const char* snake) {
        return QString::fromLatin1(style == KeyStyle::own ? own : snake);
    };
    const QDateTime created = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC).addSecs(index * 61);
    QJsonObject item{
        {key("id", "id"), pellor::uuidText(QUuid::createUuid())},
        {key("content", "content"), QStringLiteral("Item %1: pick up the **groceries** and call the plumber").arg(index)},
        {key("status", "status"), index % 3 == 0 ? "DONE" : (index % 3 == 1 ? "TODO" : "IN_PROGRESS")},
        {key("boardId", "board_id"), QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100")},
        {key("createdAt", "created_at"), pellor::WireDate::format(created)},
        {key("createdBy", "created_by"), QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE")},
        {key("order", "order"), index},
        {key("updatedAt", "updated_at"), pellor::WireDate::format(created.addSecs(3600))},
        {key("revision", "revision"), 1000 + index},
    };
    // Optional fields come and go, as they do in real answers; the service
    // writes an empty one as null rather than leaving it out.
    const QJsonValue null(QJsonValue::Null);
    item.insert(key("assignee", "assignee"),
                index % 2 == 0 ? QJsonValue(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE")) : null);
    item.insert(key("author", "author"), index % 4 != 3 ? QJsonValue(QStringLiteral("ann@example.com")) : null);
    item.insert(key("deletedAt", "deleted_at"), null);
    item.insert(key("archivedAt", "archived_at"),
                index % 10 == 0 ? QJsonValue(pellor::WireDate::format(created.addDays(2))) : null);
    return item;
}

// 10,000 items: half new, half modified, plus a few deleted ids, with the
// nulls the service sends for every empty optional field.
QByteArray syncAnswer(KeyStyle style)
{
    static std::map<KeyStyle, QByteArray> cache;
    auto& bytes = cache[style];
    if (!bytes.isEmpty())
        return bytes;
    QJsonArray newItems;
    QJsonArray modifiedItems;
    QJsonArray deletedItems;
    for (int i = 0; i < itemCount; ++i)
        (i % 2 == 0 ? newItems : modifiedItems).append(itemJson(i, style));
    for (int i = 0; i < 100; ++i)
        deletedItems.append(pellor::uuidText(QUuid::createUuid()));
    const bool own = style == KeyStyle::own;
    const QJsonObject answer{
        {own ? "boardName" : "board_name", "Home"},
        {own ? "latestCheckpoint" : "latest_checkpoint", 123456},
        {own ? "newItems" : "new_items", newItems},
        {own ? "deletedItems" : "deleted_items", deletedItems},
        {own ? "modifiedItems" : "modified_items", modifiedItems},
        {own ? "conflictedItems" : "conflicted_items", QJsonArray()},
    };
    bytes = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return bytes;
}

void BM_BareParse(benchmark::State& state)
{
    const QByteArray bytes = syncAnswer(static_cast<KeyStyle>(state.range(0)));
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void BM_StrictDecode(benchmark::State& state)
{
    const QByteArray bytes = syncAnswer(static_cast<KeyStyle>(state.range(0)));
    for (auto _ : state) {
        pellor::SyncResponse answer = pellor::decodeJson<pellor::SyncResponse>(bytes);
        if (answer.newItems.size() + answer.modifiedItems.size() != itemCount)
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * itemCount);
}

// The record-building step alone, on a text read beforehand.
void BM_RecordsFromDocument(benchmark::State& state)
{
    const auto tape = pellor::JsonTape::parse(syncAnswer(static_cast<KeyStyle>(state.range(0))));
    for (auto _ : state) {
        pellor::SyncResponse answer = pellor::SyncResponse::fromJson(pellor::JsonObjectView(tape, 0));
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}

// An answer whose one member is an object of 80,000 members (about 870 KB),
// in order or shuffled, read into Qt's form by JsonReader::value, which
// record fields holding free-form JSON use. A broken or hostile answer may
// send one; reading it must cost about what parsing it does.
constexpr int wideMemberCount = 80000;

QByteArray wideAnswer(bool shuffled)
{
    static std::map<bool, QByteArray> cache;
    auto& bytes = cache[shuffled];
    if (!bytes.isEmpty())
        return bytes;
    std::vector<int> names(wideMemberCount);
    for (int i = 0; i < wideMemberCount; ++i)
        names[size_t(i)] = i;
    if (shuffled) {
        // A fixed shuffle, so every run reads the same text.
        quint32 state = 43;
        for (size_t i = names.size() - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(names[i], names[state % (i + 1)]);
        }
    }
    bytes = "{\"id\": 1, \"payload\": {";
    for (size_t i = 0; i < names.size(); ++i)
        bytes += (i ? "," : "") + QByteArray("\"member") + QByteArray::number(names[i]) + "\":" + QByteArray::number(i);
    bytes += "}}";
    return bytes;
}

void BM_WideMemberBareParse(benchmark::State& state)
{
    const QByteArray bytes = wideAnswer(state.range(0) != 0);
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_WideMemberValue(benchmark::State& state)
{
    const QByteArray bytes = wideAnswer(state.range(0) != 0);
    for (auto _ : state) {
        const auto tape = pellor::JsonTape::parse(bytes);
        const pellor::JsonReader reader(pellor::JsonObjectView(tape, 0));
        const QJsonObject payload = reader.value("payload", [](const QJsonValue& value) { return value.toObject(); });
        if (payload.size() != wideMemberCount)
            state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_WideMemberBareParse)->ArgName("shuffled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideMemberValue)->ArgName("shuffled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BareParse)->ArgName("snake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictDecode)->ArgName("snake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsFromDocument)->ArgName("snake")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the strict decode's median over the bare parse's.
class RatioReporter : public MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        for (const char* style : {"snake:0", "snake:1"}) {
            const double parse = medianTime(std::string("BM_BareParse/") + style);
            const double decode = medianTime(std::string("BM_StrictDecode/") + style);
            const double records = medianTime(std::string("BM_RecordsFromDocument/") + style);
            if (parse <= 0 || decode <= 0)
                continue;
            const double ratio = decode / parse;
            std::printf("%s keys: strict decode %.1f ms = %.2fx the bare parse %.1f ms %s", style[6] == '1' ? "snake-case" : "own",
                        decode, ratio, parse, ratio <= 2.0 ? "(within the 2x target)" : "(OVER the 2x target)");
            if (records > 0)
                std::printf("; building the records alone %.2fx", records / parse);
            // Processor time, which a machine busy with other work inflates less.
            const double parseCpu = medianCpuTime(std::string("BM_BareParse/") + style);
            const double decodeCpu = medianCpuTime(std::string("BM_StrictDecode/") + style);
            if (parseCpu > 0)
                std::printf("; in processor time %.2fx", decodeCpu / parseCpu);
            std::printf("\n");
        }
        for (const char* order : {"shuffled:0", "shuffled:1"}) {
            const double parse = medianTime(std::string("BM_WideMemberBareParse/") + order);
            const double read = medianTime(std::string("BM_WideMemberValue/") + order);
            if (parse <= 0 || read <= 0)
                continue;
            std::printf("%s wide member: read into Qt's form %.1f ms (processor %.1f ms) = %.2fx Qt's parse %.1f ms "
                        "(processor %.1f ms)\n",
                        order[9] == '1' ? "shuffled" : "ordered", read,
                        medianCpuTime(std::string("BM_WideMemberValue/") + order), read / parse, parse,
                        medianCpuTime(std::string("BM_WideMemberBareParse/") + order));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runInterleaved(argc, argv, &reporter);
}
