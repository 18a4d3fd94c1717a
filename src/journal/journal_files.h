#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumetta::journal {

inline constexpr std::size_t kKeepFiles = 30;
inline constexpr std::uint64_t kKeepBytes = 62'914'560;

// "session-{start ms}-{pid}.ndjson"
std::string session_file_name(std::int64_t start_ms, std::int64_t pid);

struct SessionEntry {
    std::int64_t start_ms = 0;
    std::filesystem::path path;
    std::uint64_t size = 0;  // 0 when it cannot be read
};

// Start time from a session file name; none for names that are not session files.
std::optional<std::int64_t> session_start_of(std::string const& file_name);

// Session files of `dir`, oldest first (stable among equal start times); empty when unreadable.
std::vector<SessionEntry> list_sessions(std::filesystem::path const& dir);

// The newest entry whose name is not `exclude`.
std::optional<SessionEntry> latest_session(std::vector<SessionEntry> const& entries, std::string const& exclude);

// Deletes the oldest files until at most `max_files` remain and they add up to at most `max_bytes`.
// The file named `keep` is never deleted; failed deletions are skipped and retried next time.
void prune_sessions(std::filesystem::path const& dir, std::string const& keep, std::size_t max_files = kKeepFiles,
                    std::uint64_t max_bytes = kKeepBytes);

}  // namespace lumetta::journal
