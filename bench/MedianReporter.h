#pragma once

// Verdicts of the benchmarks: every benchmark runs several repetitions,
// interleaved with the others in random order (so a slow spell of the machine
// does not land on one benchmark only), and a summary reads the median of a
// benchmark's repetitions, never the last one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pellor::bench {

// The arguments with five interleaved repetitions added, unless the caller
// chose repetitions or interleaving already.
inline std::vector<char*> withInterleavedRepetitions(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(), [&](const char* arg) { return std::strstr(arg, flag) != nullptr; });
    };
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleaving);
    args.push_back(nullptr);
    return args;
}

// Runs the benchmarks the command line names, with interleaved repetitions,
// through `reporter` (the console table when none); 1 for an argument the
// library does not know.
inline int runInterleaved(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    std::vector<char*> args = withInterleavedRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console table as usual, keeping every repetition's time (and counters)
// per benchmark for a summary at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            m_times[name].push_back(run.GetAdjustedRealTime());
            m_cpuTimes[name].push_back(run.GetAdjustedCPUTime());
            for (const auto& [counter, value] : run.counters)
                m_counters[name + "#" + counter].push_back(value.value);
        }
    }

    // The median time of the repetitions, in the benchmark's unit; 0 when it did not run.
    double medianTime(const std::string& name) const { return medianOf(m_times, name); }
    // The same in processor time, which a busy machine inflates less.
    double medianCpuTime(const std::string& name) const { return medianOf(m_cpuTimes, name); }
    double medianCounter(const std::string& name, const std::string& counter) const
    {
        return medianOf(m_counters, name + "#" + counter);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : m_times)
            all.push_back(entry.first);
        return all;
    }

private:
    static double medianOf(const std::map<std::string, std::vector<double>>& values, const std::string& key)
    {
        const auto found = values.find(key);
        return found == values.end() ? 0.0 : median(found->second);
    }

    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, std::vector<double>> m_cpuTimes;
    std::map<std::string, std::vector<double>> m_counters;
};

} // namespace pellor::bench
