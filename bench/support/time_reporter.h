// A console reporter that also keeps each benchmark's real time per
// iteration, in nanoseconds, so that a program can print ratios between its
// benchmarks at the end.
#pragma once

#include <benchmark/benchmark.h>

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
    // Nanoseconds per iteration by benchmark name ("BM_Name/arg").
    std::map<std::string, double> nsPerRun;
};
