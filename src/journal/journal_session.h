#pragma once

#include "../lib/json.h"
#include "../lib/result.h"
#include "journal_channel.h"
#include "journal_deps.h"
#include "journal_line.h"
#include "journal_writer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lumetta::journal {

inline constexpr std::size_t kMaxPageEvents = 500;
inline constexpr std::chrono::milliseconds kFlushWait{500};
inline constexpr std::chrono::milliseconds kEndWait{1000};

// One running session. Producers share nothing but the queue and the sequence counter.
struct Journal {
    Sender tx;
    std::filesystem::path dir;
    std::string file_name;
    Json previous;  // the previous session's summary, null when there is none
    std::atomic<std::uint64_t> seq{0};
    std::function<std::int64_t()> wall_ms;
    std::shared_ptr<SessionShared> shared;
    int crash_fd = -1;  // a second descriptor of the session file, for the crash path only

    Journal() = default;
    Journal(Journal const&) = delete;
    Journal& operator=(Journal const&) = delete;
    ~Journal();
};

// Starts a session in `dir`: reads and summarises the previous one, starts the writer and the
// heartbeat, queues the first lines, prunes old files.
Result<std::unique_ptr<Journal>> open(std::filesystem::path const& dir, std::string const& version, JournalDeps deps);

void record(Journal& journal, JournalLevel level, std::string_view event, Json const& data);
// A forced line, then waits for the writer to sync it (at most `wait`).
void record_and_flush(Journal& journal, JournalLevel level, std::string_view event, Json const& data,
                      std::chrono::milliseconds wait = kFlushWait);
// The "session_end" line; waits at most `wait` until it is written and synced.
void end_session(Journal& journal, std::string_view reason, std::chrono::milliseconds wait = kEndWait);

// Writes the panic event straight to the session file, bypassing the writer. Async-signal-safe:
// no allocation, no lock. Only one caller at a time (the panic path sees to that).
bool record_crash(Journal& journal, std::string_view thread, std::string_view info, std::string_view report);

// The page's side of the journal; `journal` is null while the journal is not running.
Result<Json> append_page_events(Journal* journal, Json const& events);
Json journal_status(Journal const* journal);
Result<Json> open_journal_dir(Journal const* journal, char const* program = "xdg-open");

}  // namespace lumetta::journal
