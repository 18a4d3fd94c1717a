#pragma once

#include "../lib/json.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lumetta::journal {

inline constexpr std::size_t kSummaryEvents = 15;
inline constexpr std::int64_t kSameBootSlackMs = 60'000;

// What the previous session's file tells, gathered line by line.
struct SummaryFacts {
    std::optional<std::int64_t> started_ms;
    std::optional<std::int64_t> last_record_ms;
    std::optional<std::int64_t> boot_ms;
    std::optional<std::string> version;
    std::optional<std::string> end_reason;
    bool updating = false;
    Json last_heartbeat;                                      // {"d", "t"} or null
    std::deque<std::pair<std::int64_t, std::string>> recent;  // (t, ev), oldest first
};

// Folds one line in; lines that are not journal lines are skipped.
void add_summary_line(SummaryFacts& facts, std::string_view line);

// Facts of a whole file; none when it cannot be read or is not valid UTF-8.
std::optional<SummaryFacts> read_summary_facts(std::filesystem::path const& file);

// The `Summary` object (keys in ascending order).
Json build_summary(SummaryFacts const& facts, std::string const& file_name, std::optional<std::int64_t> new_boot_ms);

// "same_boot", "pc_restarted" or "unknown".
char const* boot_relation(std::optional<std::int64_t> previous, std::optional<std::int64_t> current);

}  // namespace lumetta::journal
