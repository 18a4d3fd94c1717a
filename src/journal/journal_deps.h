#pragma once

#include "../lib/json.h"
#include "journal_writer.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace lumetta::journal {

// Wall-clock milliseconds since the Unix epoch; 0 for a clock set before it.
std::int64_t wall_ms_now();

// Everything the journal takes from the system, so tests can run it on their own clock.
struct JournalDeps {
    std::function<std::int64_t()> wall_ms;
    std::function<std::chrono::steady_clock::time_point()> mono_now;
    std::function<void(std::chrono::seconds)> heartbeat_sleep;
    std::function<Json()> sample;
    SyncFn sync;
    std::int64_t pid = 0;
    unsigned cpus = 0;
};

JournalDeps system_deps();

}  // namespace lumetta::journal
