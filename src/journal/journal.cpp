#include "journal.h"

#include "journal_session.h"

#include <atomic>
#include <mutex>

namespace lumetta::journal {

namespace {

// Set once and never cleared: threads of every kind read it without a lock, and the session
// lives as long as the process (its threads are never joined).
std::atomic<Journal*> g_journal{nullptr};
std::mutex g_init_mutex;

}  // namespace

Result<void> init(std::filesystem::path const& dir, std::string const& version) {
    std::lock_guard lock(g_init_mutex);
    if (g_journal.load()) return {};
    auto opened = TRY(open(dir, version, system_deps()));
    g_journal.store(opened.release());
    return {};
}

Journal* current() { return g_journal.load(); }

void record(std::string_view level, std::string_view event, Json data) {
    if (auto* journal = current()) record(*journal, level_from_word(level), event, data);
}

void record_and_flush(std::string_view level, std::string_view event, Json data) {
    if (auto* journal = current()) record_and_flush(*journal, level_from_word(level), event, data);
}

void end_session(std::string_view reason) {
    if (auto* journal = current()) end_session(*journal, reason);
}

bool record_crash(std::string_view thread, std::string_view info, std::string_view backtrace) {
    auto* journal = current();
    return journal && record_crash(*journal, thread, info, backtrace);
}

}  // namespace lumetta::journal
