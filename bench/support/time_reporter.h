// A console reporter that also keeps each benchmark's real time per
// iteration, in nanoseconds, so that a program can print ratios between its
// benchmarks at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class QoBenchTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                nsPerRun[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations) * 1e9;
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "what: r x the time", r being b's time over a's; nothing when
    // either did not run.
    void PrintRatio(const char* a, const char* b, const char* what) const {
        const auto x = nsPerRun.find(a);
        const auto y = nsPerRun.find(b);
        if (x != nsPerRun.end() && y != nsPerRun.end() && x->second > 0)
            std::printf("%s: %.2f x the time\n", what, y->second / x->second);
    }
    // Nanoseconds per iteration by benchmark name ("BM_Name/arg").
    std::map<std::string, double> nsPerRun;
};
