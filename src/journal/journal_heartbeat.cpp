/*
 * Produces the periodic heartbeat lines of a session. The loop sleeps first, so the first line
 * comes one interval after the start, and it stops when a send reports that the receiver is gone.
 */
#include "journal_heartbeat.h"

namespace lumetta::journal {

std::chrono::seconds heartbeat_interval(std::uint64_t bytes) {
    return bytes < kSoftLimit ? std::chrono::seconds(10) : std::chrono::seconds(60);
}

std::string heartbeat_line(std::int64_t t, std::uint64_t n, Json sample, std::uint64_t up_s) {
    // Erasing or setting a key on a non-object would throw, so any other sample becomes an empty
    // object.
    if (!sample.is_object()) sample = Json::object();
    sample.erase("boot_ms");
    sample["up_s"] = up_s;
    return build_line(t, n, kHostTag, JournalLevel::Debug, "hb", sample);
}

void heartbeat_loop(Sender tx, std::shared_ptr<SessionShared> shared, std::chrono::steady_clock::time_point started,
                    JournalDeps deps) {
    for (std::uint64_t n = kFirstHeartbeat;; ++n) {
        // The size is read anew each round, so crossing the soft limit slows the next beat.
        deps.heartbeat_sleep(heartbeat_interval(shared->bytes.load()));
        auto elapsed = deps.mono_now() - started;
        auto up_s = elapsed.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        auto line = heartbeat_line(deps.wall_ms(), n, deps.sample(), static_cast<std::uint64_t>(up_s));
        if (!tx.send(LineMsg{std::move(line), true, JournalLevel::Debug})) return;
    }
}

}  // namespace lumetta::journal
