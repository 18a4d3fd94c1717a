/*
 * Runs a session from its first line to its last. open creates the file and starts two detached
 * threads, one writing the queue to disk and one adding heartbeats. Recording functions number and
 * format a line on the calling thread and queue it; flush and end also wait for an
 * acknowledgement. The crash path skips the queue and writes through its own descriptor, sharing
 * only the sequence counter, the size count and the ended flag with the rest.
 */
#include "journal_session.h"

#include "../diagnostics/thread_name.h"
#include "../lib/command_args.h"
#include "../lib/paths.h"
#include "../lib/process_runner.h"
#include "journal_files.h"
#include "journal_heartbeat.h"
#include "journal_summary.h"
#include "js_event.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>


namespace lumetta::journal {

namespace fs = std::filesystem;

Journal::~Journal() {
    if (crash_fd >= 0) ::close(crash_fd);
}

namespace {

// The thread is detached, so the body must own or share everything it uses. The name is captured
// as a bare pointer and must outlive the thread, as a string literal does. A refused thread
// arrives as an exception and leaves as an error result.
template <typename Body>
Result<void> start_thread(char const* name, Body body) {
    try {
        std::thread([name, body = std::move(body)]() mutable {
            // Held in a local so that it lasts until the body has returned.
            auto signal_stack = diagnostics::begin_thread(name);
            body();
        }).detach();
    } catch (std::system_error const& e) {
        return make_error(std::string("could not start the ") + name + " thread: " + e.what());
    }
    return {};
}

void send_line(Journal& journal, std::int64_t t, std::string_view tag, JournalLevel level, std::string_view event,
               Json const& data, bool force) {
    // The number is taken before the line is queued, so two threads can queue their lines in the
    // opposite order of their numbers. Numbers tell lines apart; file order may differ slightly.
    auto n = journal.seq.fetch_add(1);
    // A send fails only once the writer has ended; the line then goes nowhere, as intended.
    (void)journal.tx.send(LineMsg{build_line(t, n, tag, level, event, data), force, level});
}

}  // namespace

Result<std::unique_ptr<Journal>> open(fs::path const& dir, std::string const& version, JournalDeps deps) {
    TRY(ensure_private_dir(dir));

    // One reading serves both the file name and the time of the session_start line, so the two
    // agree.
    std::int64_t const start_ms = deps.wall_ms();
    auto journal = std::make_unique<Journal>();
    journal->dir = dir;
    journal->file_name = session_file_name(start_ms, deps.pid);
    journal->wall_ms = deps.wall_ms;

    std::optional<SummaryFacts> facts;
    std::string previous_name;
    // Looked up before this run's file is created. Excluding the own name still matters if a file
    // with the same start time and pid already exists.
    if (auto previous = latest_session(list_sessions(dir), journal->file_name)) {
        previous_name = previous->path.filename().native();
        facts = read_summary_facts(previous->path);
    }

    // The journal may hold what the page reports, so it is for this user only.
    auto path = dir / journal->file_name;
    // O_APPEND makes every write land at the current end, so the writer and the crash path cannot
    // overwrite each other's lines. An existing file of this name is continued, not emptied.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return make_error("could not open " + path.string() + ": " + std::strerror(errno));
    // The duplicate shares the append mode but can be closed separately. If duplicating fails it
    // stays negative, and only crash recording is lost.
    journal->crash_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    journal->shared = std::make_shared<SessionShared>();
    auto [tx, rx] = make_channel();
    journal->tx = std::move(tx);
    {
        auto started = start_thread("journal-writer",
                                    [fd, rx = std::make_shared<Receiver>(std::move(rx)), shared = journal->shared,
                                     sync = deps.sync]() mutable { writer_loop(fd, std::move(*rx), shared, sync); });
        // Only here is the descriptor closed by this function: no writer thread exists to use it.
        if (started.is_error()) {
            ::close(fd);
            return started.release_error();
        }
    }

    Json sample = deps.sample();
    std::optional<std::int64_t> boot_ms;
    if (auto it = sample.find("boot_ms"); it != sample.end() && it->is_number_integer())
        boot_ms = it->get<std::int64_t>();

    Json summary;
    if (facts) summary = build_summary(*facts, previous_name, boot_ms);

    Json start_data = {
        {"arch", "x86_64"},    {"boot_ms", boot_ms ? Json(*boot_ms) : Json()},
        {"cpus", deps.cpus},   {"os", "linux"},
        {"os_build", nullptr}, {"pid", deps.pid},
        {"system", sample},    {"version", version},
    };
    send_line(*journal, start_ms, kHostTag, JournalLevel::Info, "session_start", start_data, true);
    // Without facts the summary is null, so the check on facts must come first; indexing would
    // turn the null into an object.
    if (facts && !summary["endedCleanly"].get<bool>())
        send_line(*journal, deps.wall_ms(), kHostTag, JournalLevel::Warn, "prev_session_unclean", summary, true);
    journal->previous = std::move(summary);

    auto beat_start = deps.mono_now();
    // The thread gets its own copy of the sender. If it cannot start, the journal is destroyed on
    // return, the last sender goes with it, and the writer receives what is still queued before it
    // sees the disconnect.
    TRY(start_thread("journal-heartbeat", [tx = journal->tx, shared = journal->shared, beat_start, deps]() mutable {
        heartbeat_loop(std::move(tx), std::move(shared), beat_start, std::move(deps));
    }));

    // Runs after the new file exists, so that file counts towards the limits.
    prune_sessions(dir, journal->file_name);
    return journal;
}

void record(Journal& journal, JournalLevel level, std::string_view event, Json const& data) {
    send_line(journal, journal.wall_ms(), kHostTag, level, event, data, false);
}

void record_and_flush(Journal& journal, JournalLevel level, std::string_view event, Json const& data,
                      std::chrono::milliseconds wait) {
    send_line(journal, journal.wall_ms(), kHostTag, level, event, data, true);
    std::promise<void> ack;
    auto done = ack.get_future();
    // The queue is first in, first out, so the flush request follows the line it is meant to
    // cover. The promise travels with the message, so an acknowledgement after the timeout is
    // harmless. If the receiver drops the message, the future becomes ready with an error, which
    // wait_for does not throw.
    if (journal.tx.send(FlushMsg{std::move(ack)})) done.wait_for(wait);
}

void end_session(Journal& journal, std::string_view reason, std::chrono::milliseconds wait) {
    // Formatted here and sent as one message with its promise, so no separate flush request is
    // needed.
    auto n = journal.seq.fetch_add(1);
    auto line = build_line(journal.wall_ms(), n, kHostTag, JournalLevel::Info, "session_end",
                           Json{{"reason", std::string(reason)}});
    std::promise<void> ack;
    auto done = ack.get_future();
    if (journal.tx.send(EndMsg{std::move(line), std::move(ack)})) done.wait_for(wait);
}

namespace {

// Collects into a fixed buffer and counts what would not fit, so an over-long line can still
// be measured for its truncation marker.
struct FixedText {
    char* data;
    std::size_t capacity;
    std::size_t size = 0;
    void append(char const* text, std::size_t n) {
        // With capacity 8192 and size 8190, appending 5 bytes copies 2 and leaves size at 8195.
        // The size may therefore exceed the capacity and must be checked before the buffer is
        // read.
        if (size < capacity) std::memcpy(data + size, text, std::min(n, capacity - size));
        size += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    template <typename Number>
    void append_number(Number value) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        append(digits, static_cast<std::size_t>(end - digits));
    }
};

}  // namespace

bool record_crash(Journal& journal, std::string_view thread, std::string_view info, std::string_view backtrace) {
    // Once the session has ended, nothing may follow its last line.
    if (journal.crash_fd < 0 || journal.shared->ended.load()) return false;
    // Reads the clock directly, as the session's wall_ms is a std::function whose target may do
    // anything, which a signal handler cannot rely on.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t t = now.tv_sec < 0 ? 0 : static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;

    // Static, so it takes no room on a possibly small signal stack; this is why calls must not
    // overlap.
    static char buffer[kMaxLineBytes];
    FixedText line{buffer, sizeof buffer};
    line.append("{\"t\":");
    line.append_number(t);
    line.append(",\"n\":");
    line.append_number(journal.seq.fetch_add(1));
    line.append(",\"src\":");
    append_json_string(line, kHostTag);
    line.append(",\"lvl\":\"error\",\"ev\":");
    append_json_string(line, kPanicEvent);
    std::size_t const head = line.size;
    line.append(",\"d\":{\"backtrace\":");
    append_json_string(line, backtrace);
    line.append(",\"info\":");
    append_json_string(line, info);
    line.append(",\"thread\":");
    append_json_string(line, thread);
    line.append("}}");
    if (line.size > kMaxLineBytes) {
        std::size_t const dropped = line.size;
        // The head is short enough to have been stored whole, so rewinding the size and writing
        // the marker over the data gives a complete line. It also brings the size back within the
        // buffer before the write below reads it.
        line.size = head;
        line.append(",\"d\":{\"truncated\":");
        line.append_number(dropped);
        line.append("}}");
    }

    if (!may_write(journal.shared->bytes.load(), true, JournalLevel::Error)) return false;
    if (!write_all(journal.crash_fd, journal.shared->bytes, std::string_view(buffer, line.size))) return false;
    (void)::fdatasync(journal.crash_fd);
    // True means the line was written; the result of the sync is not reported.
    return true;
}

Result<Json> append_page_events(Journal* journal, Json const& events) {
    auto decoded = decode_js_events(events);
    // Decoding comes before the null check, so malformed events are reported even while the
    // journal is not running.
    if (decoded.is_error()) return invalid_args("events", "journal_append", decoded.error());
    if (!journal) return Json();
    // One reading serves the whole batch. With now at 1000, an event stamped 900 keeps its time,
    // while one stamped 1200 or carrying none gets 1000.
    std::int64_t const now = journal->wall_ms();
    auto const& list = decoded.value();
    // Events past the first 500 are dropped without an error.
    std::size_t const count = std::min(list.size(), kMaxPageEvents);
    for (std::size_t i = 0; i < count; ++i) {
        auto const& event = list[i];
        auto level = event.lvl ? level_from_word(*event.lvl) : JournalLevel::Info;
        // The page's clock may run ahead; a time from the future takes the host's.
        std::int64_t t = event.t && *event.t < now ? *event.t : now;
        send_line(*journal, t, kPageTag, level, event.ev, event.d, false);
    }
    return Json();
}

Json journal_status(Journal const* journal) {
    // The page can tell a stopped journal by "enabled" alone; the other keys are then absent.
    if (!journal) return Json{{"enabled", false}};
    return Json{
        {"dir", utf8_lossy(journal->dir.native())},
        {"enabled", true},
        {"file", journal->file_name},
        {"previous", journal->previous},
    };
}

Result<Json> open_journal_dir(Journal const* journal, char const* program) {
    if (!journal) return make_error("journal is not running");
    TRY(start_detached({program, journal->dir.native()}, process_env()));
    return Json();
}

}  // namespace lumetta::journal
