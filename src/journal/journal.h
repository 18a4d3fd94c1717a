#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetta::journal {

struct Journal;

// Opens this run's session file in `dir`. Until it succeeds, record and end_session do nothing.
// Once running, a second call does nothing.
Result<void> init(std::filesystem::path const& dir, std::string const& version);
// level: "debug", "info", "warn" or "error"; data may be null.
void record(std::string_view level, std::string_view event, Json data);
// As record, then waits at most 500 ms until the line is on disk; for moments the process may die next.
void record_and_flush(std::string_view level, std::string_view event, Json data);
// Writes the end-of-session line and waits at most 1 s for it.
void end_session(std::string_view reason);

// The running session, or null (before init, or when it failed).
Journal* current();

// The panic event written straight to the file; async-signal-safe (see record_crash).
bool record_crash(std::string_view thread, std::string_view info, std::string_view backtrace);

}  // namespace lumetta::journal
