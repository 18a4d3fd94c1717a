/*
 * Connects the host's state to the one running session. init opens a session and publishes its
 * pointer; the other functions load that pointer and forward to the session's own overloads. A
 * null pointer makes them do nothing, or return false for a crash, so calls before init are
 * harmless.
 */
#include "journal.h"

#include "journal_session.h"

namespace lumetta::journal {

Result<void> init(JournalState& state, std::filesystem::path const& dir, std::string const& version) {
    std::lock_guard lock(state.init_mutex);
    // Checked under the lock, so two threads calling init together open one file. A failed open
    // returns below with the pointer still null, and a later call can try again.
    if (state.session.load()) return {};
    auto opened = TRY(open(dir, version, system_deps()));
    // Ownership passes to the atomic; nothing here deletes the session.
    state.session.store(opened.release());
    return {};
}

Journal* current(JournalState const& state) { return state.session.load(); }

void record(JournalState const& state, std::string_view level, std::string_view event, Json data) {
    if (auto* journal = current(state)) record(*journal, level_from_word(level), event, data);
}

void record_and_flush(JournalState const& state, std::string_view level, std::string_view event, Json data) {
    if (auto* journal = current(state)) record_and_flush(*journal, level_from_word(level), event, data);
}

void end_session(JournalState const& state, std::string_view reason) {
    if (auto* journal = current(state)) end_session(*journal, reason);
}

bool record_crash(JournalState const& state, std::string_view thread, std::string_view info,
                  std::string_view backtrace) {
    auto* journal = current(state);
    return journal && record_crash(*journal, thread, info, backtrace);
}

}  // namespace lumetta::journal
