#pragma once

#include "journal_channel.h"
#include "journal_deps.h"
#include "journal_writer.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace lumetta::journal {

// Heartbeats number apart from every other line, so the two never collide.
inline constexpr std::uint64_t kFirstHeartbeat = 1'000'000'001;

// Every 10 s, and once a minute when the file has passed the soft limit.
std::chrono::seconds heartbeat_interval(std::uint64_t bytes);

// The "hb" line: the sample without "boot_ms", plus "up_s".
std::string heartbeat_line(std::int64_t t, std::uint64_t n, Json sample, std::uint64_t up_s);

// Body of the "journal-heartbeat" thread; ends when the writer has ended.
void heartbeat_loop(Sender tx, std::shared_ptr<SessionShared> shared, std::chrono::steady_clock::time_point started,
                    JournalDeps deps);

}  // namespace lumetta::journal
