#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetta::journal {

// Opens this run's session file in `dir`. Until it succeeds, record and end_session do nothing.
Result<void> init(std::filesystem::path const& dir, std::string const& version);
// level: "debug", "info", "warn" or "error"; data may be null.
void record(std::string_view level, std::string_view event, Json data);
// Writes the end-of-session line and waits at most 1 s for it.
void end_session(std::string_view reason);

}  // namespace lumetta::journal
