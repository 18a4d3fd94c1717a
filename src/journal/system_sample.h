#pragma once

#include "../lib/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumetta::journal {

// Reads a whole text file, none when it cannot be read; tests pass their own.
using FileReader = std::function<std::optional<std::string>(char const* path)>;
FileReader proc_reader();

// Optional sign, then digits only, within range.
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);

// The second field of the first line that starts with `key`, as a number.
std::optional<std::int64_t> first_field_i64(std::string_view text, std::string_view key);
std::optional<std::uint64_t> first_field_u64(std::string_view text, std::string_view key);

// {"boot_ms", "mem_load_pct", "phys_avail_mb", "phys_total_mb", "proc_ws_mb"}, each member only
// when its source could be read. Never fails.
Json system_sample(FileReader const& read);
Json system_sample();

}  // namespace lumetta::journal
