// A console reporter that, after the usual table, prints each project figure beside its
// anchor from the same run: the anchor's time per iteration divided by the project's, so a
// ratio above 1 means the project is faster. With repetitions the medians are compared.
//
// AnchorOf maps a benchmark's name (without the aggregate suffix) to the name of its anchor
// and the ratio the figure must reach, or to an empty anchor when the benchmark is not a
// project figure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchratios {

struct Pairing {
    std::string anchor;
    double goal = 1.0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using AnchorOf = std::function<Pairing(const std::string& name)>;

    explicit RatioReporter(AnchorOf anchorOf) : anchorOf_(std::move(anchorOf)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.aggregate_name == "median";
            if (!median && !run.aggregate_name.empty()) continue;
            const std::string name = run.run_name.str();
            // A median replaces the single runs of its benchmark.
            if (median || !medians_.count(name)) {
                times_[name] = run.GetAdjustedCPUTime();
                if (median) medians_[name] = true;
            }
            if (order_.empty() || order_.back() != name) order_.push_back(name);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-64s %12s %12s %8s %6s\n", "figure (cpu time per iteration)", "project",
                    "anchor", "ratio", "goal");
        int below = 0, total = 0;
        std::map<std::string, bool> seen;
        for (const std::string& name : order_) {
            if (seen[name]) continue;
            seen[name] = true;
            const Pairing pairing = anchorOf_(name);
            if (pairing.anchor.empty() || !times_.count(pairing.anchor)) continue;
            const double ratio = times_[pairing.anchor] / times_[name];
            ++total;
            if (ratio < pairing.goal) ++below;
            std::printf("%-64s %12.4g %12.4g %8.2f %5.2f%s\n", name.c_str(), times_[name],
                        times_[pairing.anchor], ratio, pairing.goal,
                        ratio < pairing.goal ? " BELOW" : "");
        }
        std::printf("%d of %d figures below their goal\n", below, total);
    }

private:
    AnchorOf anchorOf_;
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
    std::vector<std::string> order_;
};

// Runs the benchmarks of the command line with the ratio report; for a benchmark's main.
inline int RunWithRatios(int argc, char** argv, RatioReporter::AnchorOf anchorOf) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(anchorOf));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratios
