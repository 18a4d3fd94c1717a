/*
 * Samples boot time, memory load and the process's own resident memory from the text files under
 * /proc. system_sample fetches each file through the given reader, and the first_field functions
 * find a line by its prefix and parse its second piece. Failures travel up as empty optionals and
 * end as absent keys, so one unreadable file does not affect the values from the others.
 */
#include "system_sample.h"

#include "utf8.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace lumetta::journal {

namespace {

// Unlike std::isspace this ignores the locale and is well defined for negative char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The second whitespace-separated piece of a line.
std::optional<std::string_view> second_piece(std::string_view line) {
    // For "MemTotal:  16384 kB" the first round passes over "MemTotal:" and the second returns
    // "16384". An empty piece means the line ended too soon.
    std::size_t i = 0;
    for (int piece = 0; piece < 2; ++piece) {
        while (i < line.size() && is_space(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        if (start == i) return std::nullopt;
        if (piece == 1) return line.substr(start, i - start);
    }
    return std::nullopt;
}

// Matches by prefix only, so a key needs its colon to rule out longer names. The result points
// into `text`, which must outlive it.
std::optional<std::string_view> first_line_with(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.starts_with(key)) return line;
        // The last line has no line feed; going on would add 1 to npos, which wraps to 0, and the
        // loop would never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<std::string> read_utf8(FileReader const& read, char const* path) {
    auto text = read(path);
    if (!text || !utf8_valid(*text)) return std::nullopt;
    return text;
}

}  // namespace

FileReader proc_reader() {
    return [](char const* path) -> std::optional<std::string> {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        // Files under /proc commonly report size 0, so the content is read to its end instead of
        // by size. An empty file gives an empty string, not none.
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return std::move(text).str();
    };
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. At 1844674407370955161 a next digit
        // 5 gives exactly the 64-bit maximum and passes; with 6 the bound drops by one and the
        // text is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // parse_u64 accepts a plus of its own, so without this test "-+5" would be read as -5.
    if (text.empty() || text[0] == '+') return std::nullopt;
    auto magnitude = parse_u64(text);
    if (!magnitude) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The negative range reaches one further than the positive. Subtracting while still
        // unsigned makes that lowest value possible without signed overflow.
        if (*magnitude > max + 1) return std::nullopt;
        return static_cast<std::int64_t>(0 - *magnitude);
    }
    if (*magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
}

// Only the first matching line counts: if its second piece is no number, later matches are not
// tried.
std::optional<std::int64_t> first_field_i64(std::string_view text, std::string_view key) {
    auto line = first_line_with(text, key);
    if (!line) return std::nullopt;
    auto piece = second_piece(*line);
    if (!piece) return std::nullopt;
    return parse_i64(*piece);
}

std::optional<std::uint64_t> first_field_u64(std::string_view text, std::string_view key) {
    auto line = first_line_with(text, key);
    if (!line) return std::nullopt;
    auto piece = second_piece(*line);
    if (!piece) return std::nullopt;
    return parse_u64(*piece);
}

Json system_sample(FileReader const& read) {
    Json sample = Json::object();
    if (auto stat = read_utf8(read, "/proc/stat")) {
        // Seconds times 1,000 stays in range for any boot time a clock can show; refuse the rest.
        if (auto btime = first_field_i64(*stat, "btime"); btime &&
                                                          *btime <= std::numeric_limits<std::int64_t>::max() / 1000 &&
                                                          *btime >= std::numeric_limits<std::int64_t>::min() / 1000)
            sample["boot_ms"] = *btime * 1000;
    }
    if (auto meminfo = read_utf8(read, "/proc/meminfo")) {
        auto total = first_field_u64(*meminfo, "MemTotal:");
        auto avail = first_field_u64(*meminfo, "MemAvailable:");
        // Both figures are needed for the load, so one missing drops all three keys. The kernel
        // gives kB, and the shift by 10 divides by 1024.
        if (total && avail) {
            sample["phys_total_mb"] = *total >> 10;
            sample["phys_avail_mb"] = *avail >> 10;
            // Holds the available share, despite its name: 4,000 of 16,000 gives 25 and so a load
            // of 75. The product needs 128 bits for large inputs, and a zero total is replaced by
            // 1 to avoid dividing by zero.
            unsigned __int128 used = static_cast<unsigned __int128>(*avail) * 100 / (*total == 0 ? 1 : *total);
            // More available than total would wrap; it reads as no load instead.
            sample["mem_load_pct"] = used >= 100 ? std::uint64_t{0} : static_cast<std::uint64_t>(100 - used);
        }
    }
    if (auto status = read_utf8(read, "/proc/self/status")) {
        if (auto rss = first_field_u64(*status, "VmRSS:")) sample["proc_ws_mb"] = *rss >> 10;
    }
    return sample;
}

Json system_sample() {
    // Built once on the first call and reused by later ones.
    static FileReader const reader = proc_reader();
    return system_sample(reader);
}

}  // namespace lumetta::journal
