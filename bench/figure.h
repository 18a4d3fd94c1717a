#pragma once
// One line per figure, the same for every benchmark (bench/figure.mjs prints the same form):
//   <what> | ours <value> | baseline <value> (<what the baseline is>) | ratio <ours/baseline> | runs <n> | spread <ours> / <baseline>
// Values are medians of the runs; a spread is half the range of the runs against their median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs.empty() ? 0 : xs[xs.size() / 2];
}

inline std::string spread(std::vector<double> const& xs) {
    double m = median(xs);
    if (xs.size() < 2 || m == 0) return "n/a";
    auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    char text[32];
    std::snprintf(text, sizeof text, "±%.1f%%", (*hi - *lo) / 2 / m * 100);
    return text;
}

// Four significant digits, without an exponent.
inline std::string value_text(double v) {
    char text[48];
    if (v >= 1000 || v <= -1000) std::snprintf(text, sizeof text, "%.0f", v);
    else std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

inline void figure(std::string const& what, std::vector<double> const& ours, std::vector<double> const& baseline,
                   std::string const& baseline_what, char const* unit) {
    double o = median(ours), b = median(baseline);
    std::printf("%s | ours %s %s | baseline %s %s (%s) | ratio %.2f | runs %zu | spread %s / %s\n", what.c_str(),
                value_text(o).c_str(), unit, value_text(b).c_str(), unit, baseline_what.c_str(), b == 0 ? 0.0 : o / b,
                ours.size(), spread(ours).c_str(), spread(baseline).c_str());
}

// Nanoseconds per call of each body, measured in alternating rounds so both see the same
// moments of a busy machine: `runs` values each.
inline std::vector<std::vector<double>> interleaved_ns(std::vector<std::function<void()>> const& bodies, int runs = 9) {
    using clock = std::chrono::steady_clock;
    std::vector<int> iterations(bodies.size(), 1);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        for (;;) {
            auto start = clock::now();
            for (int k = 0; k < iterations[i]; ++k) bodies[i]();
            if (clock::now() - start > std::chrono::milliseconds(20)) break;
            iterations[i] *= 2;
        }
    }
    std::vector<std::vector<double>> per_call(bodies.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            auto start = clock::now();
            for (int k = 0; k < iterations[i]; ++k) bodies[i]();
            std::chrono::duration<double, std::nano> took = clock::now() - start;
            per_call[i].push_back(took.count() / iterations[i]);
        }
    }
    return per_call;
}

}  // namespace bench
