/*
 * Supplies the real clocks, sleep, sampling, sync and process facts that a session runs on. The
 * functions are called again whenever needed, while pid and cpus are read once, when the bundle is
 * built.
 */
#include "journal_deps.h"

#include "system_sample.h"

#include <sched.h>
#include <unistd.h>

#include <thread>

namespace lumetta::journal {

std::int64_t wall_ms_now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

namespace {

// Counts the CPUs this process may run on, which can be fewer than the machine has; 0 means the
// query failed.
unsigned available_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

}  // namespace

JournalDeps system_deps() {
    JournalDeps deps;
    deps.wall_ms = wall_ms_now;
    deps.mono_now = [] { return std::chrono::steady_clock::now(); };
    deps.heartbeat_sleep = [](std::chrono::seconds interval) { std::this_thread::sleep_for(interval); };
    deps.sample = [] { return system_sample(); };
    deps.sync = default_sync;
    deps.pid = static_cast<std::int64_t>(::getpid());
    deps.cpus = available_cpus();
    return deps;
}

}  // namespace lumetta::journal
