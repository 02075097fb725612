// A console reporter that also keeps one named counter of each benchmark, so
// that a program can print ratios between its benchmarks at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class QoBenchCounterReporter : public benchmark::ConsoleReporter {
public:
    explicit QoBenchCounterReporter(const char* counter) : counter_(counter) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find(counter_);
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration)
                rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The counter's value by benchmark name ("BM_Name/arg").
    std::map<std::string, double> rates;

    // a's value over b's; 0 when either did not run or b's value is not positive.
    double Ratio(const std::string& a, const std::string& b) const {
        auto x = rates.find(a);
        auto y = rates.find(b);
        return x != rates.end() && y != rates.end() && y->second > 0 ? x->second / y->second : 0.0;
    }

private:
    std::string counter_;
};
