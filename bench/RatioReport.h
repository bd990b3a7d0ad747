#pragma once

// Runs the registered benchmarks, remembers each one's time per iteration, and prints the
// ratios a program asks for, each against a baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Ratio {
    std::string label;
    std::string measured;
    std::string baseline;
    double target;   // the ratio must stay at or below this
};

class Collector : public benchmark::ConsoleReporter {
public:
    // "BM_X/100/min_time:2.000" is known as "BM_X/100".
    static std::string baseName(const std::string& name)
    {
        const auto cut = name.find("/min_time:");
        return cut == std::string::npos ? name : name.substr(0, cut);
    }

    using ConsoleReporter::ConsoleReporter;
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[baseName(r.benchmark_name())] = r.GetAdjustedRealTime() /
                    benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Returns 0 when every ratio is within its target, 1 otherwise.
inline int RunAndReport(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    Collector collector(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    int status = 0;
    std::printf("\n%-58s %10s %8s  %s\n", "ratio", "value", "target", "verdict");
    for (const Ratio& r : ratios) {
        const auto m = collector.seconds.find(r.measured);
        const auto b = collector.seconds.find(r.baseline);
        if (m == collector.seconds.end() || b == collector.seconds.end() || b->second <= 0) {
            std::printf("%-58s %10s %8.2f  not run\n", r.label.c_str(), "-", r.target);
            continue;
        }
        const double value = m->second / b->second;
        const bool ok = value <= r.target;
        status |= ok ? 0 : 1;
        std::printf("%-58s %10.2f %8.2f  %s\n", r.label.c_str(), value, r.target, ok ? "ok" : "OVER");
    }
    return status;
}

} // namespace benchratio
