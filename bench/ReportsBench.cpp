// The dashboard's metrics at scale: all four series of a board of 10,000
// items spread over three years, beside a single pass over the same items in
// the same run (each item's status and its creation and update days in the
// calendar's zone: the least any report of these items must do). Metrics10k
// reports ratio_to_single_pass; the target is 3 or less, which holds only
// while every series stays linear in items plus days.
#include "model/Item.h"
#include "reports/BoardDashboardMetrics.h"
#include "reports/DashboardCalendar.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <chrono>

using namespace pellor;

namespace {

constexpr int itemCount = 10'000;
const QDateTime benchNow(QDate(2026, 3, 12), QTime(15, 0), QTimeZone("Europe/Berlin"));
double singlePassMilliseconds = 0;

DashboardCalendar benchCalendar()
{
    return DashboardCalendar(QTimeZone("Europe/Berlin"), Qt::Monday, [] { return benchNow; });
}

const QList<Item>& threeYearsOfItems()
{
    static const QList<Item> items = [] {
        QRandomGenerator random(42);
        QList<Item> made;
        made.reserve(itemCount);
        const qint64 span = 3LL * 365 * 86400;
        for (int index = 0; index < itemCount; ++index) {
            Item item;
            item.id = QUuid::createUuid();
            item.status = ItemStatus(random.bounded(3));
            item.createdAt = benchNow.addSecs(-random.bounded(span));
            item.updatedAt = item.createdAt.addSecs(random.bounded(30 * 86400));
            if (index % 50 == 0)
                item.deletedAt = item.updatedAt;
            made.append(item);
        }
        return made;
    }();
    return items;
}

double millisecondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration total)
{
    return std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
}

// One pass over the items: status tally and both days of each live item.
void SinglePass10k(benchmark::State& state)
{
    const QList<Item>& items = threeYearsOfItems();
    const DashboardCalendar calendar = benchCalendar();
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int counts[3] = {0, 0, 0};
        qint64 days = 0;
        for (const Item& item : items) {
            if (item.deletedAt)
                continue;
            ++counts[int(item.status)];
            days += calendar.day(item.createdAt).toJulianDay() + calendar.day(item.updatedAt).toJulianDay();
        }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(days);
        total += std::chrono::steady_clock::now() - start;
    }
    singlePassMilliseconds = millisecondsPerIteration(state, total);
    state.SetItemsProcessed(state.iterations() * itemCount);
}

void Metrics10k(benchmark::State& state)
{
    const QList<Item>& items = threeYearsOfItems();
    const DashboardCalendar calendar = benchCalendar();
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const BoardDashboardMetrics metrics = BoardDashboardMetrics::make(items, calendar, benchNow);
        benchmark::DoNotOptimize(metrics.statusTrend.size());
        total += std::chrono::steady_clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
    if (singlePassMilliseconds > 0 && state.iterations() > 0)
        state.counters["ratio_to_single_pass"] = millisecondsPerIteration(state, total) / singlePassMilliseconds;
}

} // namespace

BENCHMARK(SinglePass10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(Metrics10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
