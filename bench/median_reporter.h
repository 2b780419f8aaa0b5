#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Shows every run as the console does and keeps each benchmark's median (or its
// only run, without repetitions) in seconds, for the ratio lines a benchmark
// prints after its runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : !m_medians.contains(name)) {
                m_medians[name] = seconds;
            }
        }
    }

    // The median of the benchmark function `name`, in seconds; nothing when it did
    // not run.
    std::optional<double> median(const std::string& name) const {
        const auto found = m_medians.find(name);
        if (found == m_medians.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::map<std::string, double> m_medians;
};
