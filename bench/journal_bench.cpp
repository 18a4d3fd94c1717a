// Cost of journal::record on the calling thread and lines per second to disk, against a plain
// buffered write of the same lines in the same run.
#include "figure.h"
#include "journal/journal_line.h"
#include "journal/journal_session.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace lumetta;
using namespace lumetta::journal;
using Clock = std::chrono::steady_clock;

namespace {

// Stays below the soft limit, where every line is written.
constexpr int kLines = 60'000;

Json sample_data(int i) { return Json{{"channel", "general"}, {"count", i}, {"ok", true}}; }

struct Round {
    double record_mean_ns;
    double record_median_ns;
    double record_p99_ns;
    double record_max_ns;
    double journal_lines_per_s;
    double plain_lines_per_s;
};

Round run_round(fs::path const& base) {
    fs::path dir = base / ("round-" + std::to_string(Clock::now().time_since_epoch().count()));
    auto opened = open(dir, "bench", system_deps());
    if (opened.is_error()) {
        std::fprintf(stderr, "journal: %s\n", opened.error().c_str());
        std::exit(1);
    }
    auto journal = std::move(opened).value();

    std::vector<double> costs(kLines);
    auto start = Clock::now();
    for (int i = 0; i < kLines; ++i) {
        Json data = sample_data(i);  // the caller's own cost, not the journal's
        auto before = Clock::now();
        record(*journal, JournalLevel::Info, "chat.message_sent", data);
        costs[i] = std::chrono::duration<double, std::nano>(Clock::now() - before).count();
    }
    end_session(*journal, "bench", std::chrono::milliseconds(60'000));
    double journal_s = std::chrono::duration<double>(Clock::now() - start).count();

    // The same lines, formatted up front, through a buffered stream.
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back(
            build_line(1'700'000'000'000 + i, i, kHostTag, JournalLevel::Info, "chat.message_sent", sample_data(i)));
    auto plain_path = dir / "plain.ndjson";
    start = Clock::now();
    std::FILE* plain = std::fopen(plain_path.c_str(), "w");
    for (auto const& line : lines) {
        std::fwrite(line.data(), 1, line.size(), plain);
        std::fputc('\n', plain);
    }
    std::fflush(plain);
    std::fclose(plain);
    double plain_s = std::chrono::duration<double>(Clock::now() - start).count();

    double sum = 0;
    for (double c : costs) sum += c;
    std::sort(costs.begin(), costs.end());
    return {sum / kLines, costs[kLines / 2],  costs[kLines * 99 / 100],
            costs.back(), kLines / journal_s, kLines / plain_s};
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "journal-bench-XXXXXX").string();
    fs::path base = ::mkdtemp(pattern.data());
    std::vector<Round> rounds;
    for (int i = 0; i < 5; ++i) rounds.push_back(run_round(base));
    std::error_code ec;
    fs::remove_all(base, ec);

    std::vector<double> journal, plain, mean, p99;
    for (auto const& r : rounds) {
        journal.push_back(r.journal_lines_per_s);
        plain.push_back(r.plain_lines_per_s);
        mean.push_back(r.record_mean_ns);
        p99.push_back(r.record_p99_ns);
    }
    bench::figure("journal to disk, formatting, queue and writer included", journal, plain,
                  "plain buffered write of the same lines", "lines/s");
    // What a caller pays per record has no bare counterpart: the plain write's cost per line stands in.
    std::vector<double> plain_ns;
    for (double rate : plain) plain_ns.push_back(1e9 / rate);
    bench::figure("journal record on the caller, mean (goal under 2000 ns)", mean, plain_ns,
                  "plain buffered write, per line", "ns");
    bench::figure("journal record on the caller, 99th percentile of the lines of a round", p99, plain_ns,
                  "plain buffered write, per line", "ns");
    return bench::median(mean) < 2000 ? 0 : 1;
}
