#pragma once

// A console reporter that also keeps each benchmark's median, so that a program running ours and a
// peer's implementation side by side can print their ratio at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                        run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    // "<what>: ours / <peer> = <wall ratio> wall, <cpu ratio> cpu (medians)".
    void PrintRatio(const char* what, const char* ours, const char* peer,
                    const char* peerName) const
    {
        const auto a = medians_.find(ours);
        const auto b = medians_.find(peer);
        if (a == medians_.end() || b == medians_.end())
            return;
        std::printf("%s: ours / %s = %.3f wall, %.3f cpu (medians)\n", what, peerName,
                    a->second.first / b->second.first, a->second.second / b->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> medians_;
};
