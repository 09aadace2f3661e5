// Whole calls of the REST client against the local fake service, beside a
// bare QNetworkAccessManager fetch plus QJsonDocument::fromJson of the same
// bytes from the same service. The client's call (signing, logging to a
// sink, status check, strict decode) should stay within twice the bare
// fetch-and-parse; the summary at the end prints the ratio of the medians
// of interleaved repetitions per call.

#include "api/BoardRepository.h"
#include "api/NetworkService.h"
#include "model/UuidText.h"
#include "model/WireDate.h"
#include "persistence/InMemoryTokenStore.h"

#include "support/FakeService.h"

#include "MedianReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace pellor;
using namespace pellor::bench;

namespace {

// Builds two JSON answers once, has the fake service serve them, and times each through two paths.
// The shared Fixture owns the service, the answers, the client and the bare network manager, so
// both benchmarks of a pair receive identical bytes. Each benchmark checks a count taken from the
// decoded answer on each pass, so a failed call is not timed as a fast one. RatioReporter then
// finds the pairs by benchmark name, which ties the function names to the strings it builds.
constexpr int boardCount = 200;
constexpr int itemCount = 10000;
// One id joins the items, the scripted sync path and both sync requests; a request for another
// board would miss the scripted answer.
const QUuid boardId(QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100"));
const QString userText = QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

QByteArray boardsAnswer()
{
    QJsonArray boards;
    for (int i = 0; i < boardCount; ++i) {
        boards.append(QJsonObject{
            {"id", uuidText(QUuid::createUuid())},
            {"name", QStringLiteral("🗂 Board number %1").arg(i)},
            {"created_at", "2025-01-01T08:00:00Z"},
            {"updated_at", "2025-02-01T08:00:00Z"},
            {"created_by", userText},
            {"info", QStringLiteral("Everything about project %1, with notes and links").arg(i)},
            {"active", i % 7 != 0},
            {"revision", 100 + i},
        });
    }
    return QJsonDocument(boards).toJson(QJsonDocument::Compact);
}

// Varies the fields by index so that the decoder meets each status and both present and absent
// optional keys. Item 5 is created at 08:05:05 (5 * 61 = 305 seconds after 08:00), is IN_PROGRESS
// because 5 % 3 is 2, has an author but no assignee, and carries revision 1005.
QJsonObject itemJson(int index)
{
    const QDateTime created = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC).addSecs(index * 61);
    QJsonObject item{
        {"id", uuidText(QUuid::createUuid())},
        {"content", QStringLiteral("Item %1: pick up the **groceries** and call the plumber").arg(index)},
        {"status", index % 3 == 0 ? "DONE" : (index % 3 == 1 ? "TODO" : "IN_PROGRESS")},
        {"board_id", uuidText(boardId)},
        {"created_at", WireDate::format(created)},
        {"created_by", userText},
        {"order", index},
        {"updated_at", WireDate::format(created.addSecs(3600))},
        {"revision", 1000 + index},
    };
    if (index % 2 == 0)
        item.insert("assignee", userText);
    // Indexes 3, 7, 11 and so on are odd as well, so a quarter of the items have neither optional
    // key.
    if (index % 4 != 3)
        item.insert("author", "ann@example.com");
    return item;
}

QByteArray syncAnswer()
{
    QJsonArray newItems;
    QJsonArray modifiedItems;
    // Even indexes go to the new items and odd ones to the modified items, 5,000 each; the client
    // benchmark checks the sum of both lists against itemCount.
    for (int i = 0; i < itemCount; ++i)
        (i % 2 == 0 ? newItems : modifiedItems).append(itemJson(i));
    return QJsonDocument(QJsonObject{
                             {"board_name", "Home"},
                             {"latest_checkpoint", 123456},
                             {"new_items", newItems},
                             {"deleted_items", QJsonArray()},
                             {"modified_items", modifiedItems},
                             {"conflicted_items", QJsonArray()},
                         })
        .toJson(QJsonDocument::Compact);
}

// One fake service and one signed-in client for the whole run.
struct Fixture {
    test::FakeService server;
    InMemoryTokenStore tokens;
    std::unique_ptr<NetworkService> client;
    QNetworkAccessManager bare;
    // Initialized before the constructor body runs, which hands both answers to the service; their
    // sizes later give the bytes per iteration.
    QByteArray boards = boardsAnswer();
    QByteArray sync = syncAnswer();

    Fixture()
    {
        // The same token that bareFetch writes into its header by hand, so both paths send equal
        // credentials.
        tokens.save(QStringLiteral("bench-access-token"), TokenStore::accessTokenAccount());
        client = std::make_unique<NetworkService>(
            NetworkService::Options{server.baseUrl(), std::chrono::seconds(60), [](const QString&) {}}, tokens);
        server.script("GET", QStringLiteral("/api/boards"), test::ScriptedResponse::text(200, boards, "application/json"));
        server.script("POST", QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId)),
                      test::ScriptedResponse::text(200, sync, "application/json"));
    }

    static Fixture& get()
    {
        // Created on the first call, which comes from a benchmark body and so after main has made
        // the QCoreApplication that Qt networking needs. Later benchmarks and repetitions reuse
        // it, and the cost of building the answers stays out of the timed loops.
        static Fixture fixture;
        return fixture;
    }
};

// Takes the URL, method and body by value, so the coroutine frame holds its own copies while it is
// suspended. The result is the element count of a top-level array or the key count of an object.
// Bytes that do not parse give a null document and so 0, which fails the callers' checks.
QCoro::Task<qsizetype> bareFetch(QNetworkAccessManager* network, QUrl url, QByteArray method, QByteArray body)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer bench-access-token");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The unique_ptr deletes the reply when the coroutine ends, after its bytes have been read.
    std::unique_ptr<QNetworkReply> reply(network->sendCustomRequest(request, method, body));
    co_await reply.get();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    co_return document.isArray() ? document.array().size() : document.object().size();
}

void BM_FetchBoards_Bare(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    const QUrl url(f.server.baseUrl() + QStringLiteral("/api/boards"));
    for (auto _ : state) {
        // waitFor spins an event loop until the task is done, so one iteration covers the full
        // round trip and the parse.
        if (QCoro::waitFor(bareFetch(&f.bare, url, "GET", {})) != boardCount)
            state.SkipWithError("wrong board count");
    }
    state.SetBytesProcessed(state.iterations() * f.boards.size());
}

void BM_FetchBoards_Client(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    // Made outside the loop, so only the call and its decoding are timed.
    const BoardRepository repository(*f.client);
    for (auto _ : state) {
        if (QCoro::waitFor(repository.fetchBoards()).size() != boardCount)
            state.SkipWithError("wrong board count");
    }
    state.SetBytesProcessed(state.iterations() * f.boards.size());
}

// The counterpart of the client's sync from checkpoint 0 with no local items.
void BM_SyncBoard_Bare(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    const QUrl url(f.server.baseUrl() + QStringLiteral("/api/boards/%1/sync").arg(uuidText(boardId)));
    const QByteArray body = R"({"checkpoint":0,"items":[]})";
    for (auto _ : state) {
        // The answer is an object, so bareFetch returns its number of top-level keys: the six that
        // syncAnswer writes. The items inside are parsed but not counted here.
        if (QCoro::waitFor(bareFetch(&f.bare, url, "POST", body)) != 6)
            state.SkipWithError("wrong answer");
    }
    // Counts the answer's body only, not the headers or the request.
    state.SetBytesProcessed(state.iterations() * f.sync.size());
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void BM_SyncBoard_Client(benchmark::State& state)
{
    Fixture& f = Fixture::get();
    const BoardRepository repository(*f.client);
    for (auto _ : state) {
        const SyncResponse answer = QCoro::waitFor(repository.syncBoard(boardId, {}, 0));
        if (answer.newItems.size() + answer.modifiedItems.size() != itemCount)
            state.SkipWithError("wrong item count");
    }
    state.SetBytesProcessed(state.iterations() * f.sync.size());
    state.SetItemsProcessed(state.iterations() * itemCount);
}

// The registered name is the function's name, and RatioReporter looks for "BM_", the call, then
// "_Bare" or "_Client". Renaming a function without changing that lookup drops its ratio line
// silently. The millisecond unit also matters, since the medians are printed as ms without
// conversion.
BENCHMARK(BM_FetchBoards_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchBoards_Client)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncBoard_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncBoard_Client)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each client call's median over the bare one's.
class RatioReporter : public MedianReporter {
public:
    // The library calls this once all repetitions have been reported, so the medians are complete
    // by then.
    void Finalize() override
    {
        MedianReporter::Finalize();
        for (const char* call : {"FetchBoards", "SyncBoard"}) {
            const double bare = medianTime(std::string("BM_") + call + "_Bare");
            const double client = medianTime(std::string("BM_") + call + "_Client");
            // A median is 0 when a benchmark was filtered out on the command line or all its
            // repetitions failed; skipping the pair avoids a division by zero.
            if (bare <= 0 || client <= 0)
                continue;
            // A client median of 3.00 ms over a bare one of 2.00 ms prints 1.50x and "(within
            // 2x)"; exactly 2.0 still counts as within.
            const double ratio = client / bare;
            std::printf("client / bare fetch-and-parse (%s), medians %.2f / %.2f ms: %.2fx %s\n", call, client, bare,
                        ratio, ratio <= 2.0 ? "(within 2x)" : "(OVER the 2x target)");
        }
    }
};

} // namespace

// The ratio is only printed: a call over the target leaves the exit code at 0.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    RatioReporter reporter;
    return runInterleaved(argc, argv, &reporter);
}
