/*
 * Names, finds and prunes the session files in the journal directory. The start time inside the
 * name is the sort key, so age never depends on file timestamps. Listing sorts oldest first, and
 * both the search for the latest session and the pruning rely on that order.
 */
#include "journal_files.h"

#include "system_sample.h"
#include "utf8.h"

#include <algorithm>
#include <system_error>

namespace lumetta::journal {

namespace fs = std::filesystem;

std::string session_file_name(std::int64_t start_ms, std::int64_t pid) {
    return "session-" + std::to_string(start_ms) + "-" + std::to_string(pid) + ".ndjson";
}

std::optional<std::int64_t> session_start_of(std::string const& file_name) {
    std::string_view name = file_name;
    constexpr std::string_view prefix = "session-", suffix = ".ndjson";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    auto rest = name.substr(prefix.size());
    // For "session-1700-42.ndjson" the rest is "1700-42.ndjson", and cutting at the dash leaves
    // "1700".
    return parse_i64(rest.substr(0, rest.find('-')));
}

std::vector<SessionEntry> list_sessions(fs::path const& dir) {
    std::vector<SessionEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return entries;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        // A read error part way through ends the walk but keeps the entries found so far.
        if (ec) break;
        auto name = utf8_lossy(it->path().filename().native());
        auto start = session_start_of(name);
        if (!start) continue;
        std::error_code size_ec;
        auto size = it->file_size(size_ec);
        entries.push_back({*start, it->path(), size_ec ? 0 : static_cast<std::uint64_t>(size)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](SessionEntry const& a, SessionEntry const& b) { return a.start_ms < b.start_ms; });
    return entries;
}

std::optional<SessionEntry> latest_session(std::vector<SessionEntry> const& entries, std::string const& exclude) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->path.filename() != exclude) return *it;
    return std::nullopt;
}

void prune_sessions(fs::path const& dir, std::string const& keep, std::size_t max_files, std::uint64_t max_bytes) {
    auto entries = list_sessions(dir);
    // The kept file counts towards both limits although it is skipped for deletion. With max_bytes
    // 50 and sizes 30, 25 and 20, the total of 75 drops to 45 after the oldest goes, and the loop
    // stops.
    std::uint64_t total = 0;
    for (auto const& entry : entries) total += entry.size;
    auto oldest = entries.begin();
    std::size_t count = entries.size();
    while (count > max_files || total > max_bytes) {
        while (oldest != entries.end() && oldest->path.filename() == keep) ++oldest;
        // Reached when nothing deletable is left, for instance when the kept file alone exceeds
        // max_bytes; without this the loop would run past the end.
        if (oldest == entries.end()) break;
        std::error_code ec;
        if (fs::remove(oldest->path, ec) && !ec) total -= std::min(total, oldest->size);
        // Gone from the list either way, so a file that cannot be deleted does not stop the rest.
        ++oldest;
        --count;
    }
}

}  // namespace lumetta::journal
