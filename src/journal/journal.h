#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace lumetta::journal {

struct Journal;

// The host's journal: this run's session once it has started. Part of the host state.
struct JournalState {
    std::mutex init_mutex;
    // Set once and never cleared: threads of every kind read it without a lock, and the session
    // lives as long as the process (its threads are never joined).
    std::atomic<Journal*> session{nullptr};
};

// Opens this run's session file in `dir`. Until it succeeds, record and end_session do nothing.
// Once running, a second call does nothing.
Result<void> init(JournalState& state, std::filesystem::path const& dir, std::string const& version);
// level: "debug", "info", "warn" or "error"; data may be null.
void record(JournalState const& state, std::string_view level, std::string_view event, Json data);
// As record, then waits at most 500 ms until the line is on disk; for moments the process may die next.
void record_and_flush(JournalState const& state, std::string_view level, std::string_view event, Json data);
// Writes the end-of-session line and waits at most 1 s for it.
void end_session(JournalState const& state, std::string_view reason);

// The running session, or null (before init, or when it failed).
Journal* current(JournalState const& state);

// The panic event written straight to the file; async-signal-safe (see record_crash).
bool record_crash(JournalState const& state, std::string_view thread, std::string_view info,
                  std::string_view backtrace);

}  // namespace lumetta::journal
