#pragma once

#include "journal_channel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace lumetta::journal {

// Below the soft limit every line is written; up to the hard limit only forced and warn/error
// lines; past it nothing but the end-of-session line.
inline constexpr std::uint64_t kSoftLimit = 8'388'608;
inline constexpr std::uint64_t kHardLimit = 16'777'215;
inline constexpr std::chrono::seconds kSyncInterval{2};

// What the writer shares with the heartbeat and the crash path.
struct SessionShared {
    std::atomic<std::uint64_t> bytes{0};  // written to the session file, line feeds included
    std::atomic<bool> ended{false};       // the writer has taken the end of the session
};

enum class SyncKind { Data, Full };
using SyncFn = std::function<void(int fd, SyncKind kind)>;
void default_sync(int fd, SyncKind kind);

bool may_write(std::uint64_t bytes, bool force, JournalLevel level);

// Writes the line and its line feed; only a complete write counts into `bytes`.
bool write_all(int fd, std::atomic<std::uint64_t>& bytes, std::string_view line);

// The writer's decisions, apart from waiting, so they can be driven with a made-up clock.
class WriterCore {
public:
    using Clock = std::chrono::steady_clock;

    WriterCore(int fd, std::shared_ptr<SessionShared> shared, SyncFn sync, Clock::time_point start,
               Clock::duration interval = kSyncInterval);

    // When the next timed sync is due; none while nothing waits to be synced.
    std::optional<Clock::time_point> deadline() const;
    bool unsynced() const { return m_unsynced; }

    void on_timeout(Clock::time_point now);
    void on_line(LineMsg const& msg, Clock::time_point now);
    void on_flush(Clock::time_point now);
    void on_end(std::string_view line);
    void on_disconnected();

private:
    void sync_now(Clock::time_point now);
    void sync_if_due(Clock::time_point now);

    int m_fd;
    std::shared_ptr<SessionShared> m_shared;
    SyncFn m_sync;
    Clock::time_point m_last_sync;
    Clock::duration m_interval;
    bool m_unsynced = false;
};

// Body of the "journal-writer" thread: the only code that touches the session file.
// Closes `fd` when it leaves, after the end of the session or when every sender is gone.
void writer_loop(int fd, Receiver rx, std::shared_ptr<SessionShared> shared, SyncFn sync);

}  // namespace lumetta::journal
