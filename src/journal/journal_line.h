#pragma once

#include "../lib/json.h"
#include "utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetta::journal {

enum class JournalLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Readers of the session files tell the two sides apart by these; never change them.
inline constexpr std::string_view kHostTag = "host";
inline constexpr std::string_view kPageTag = "page";
inline constexpr std::string_view kPanicEvent = "host.panic";

inline constexpr std::size_t kMaxLineBytes = 8192;
inline constexpr std::size_t kMaxEventChars = 64;

char const* level_word(JournalLevel level);
// Exact, case-sensitive; anything else is info.
JournalLevel level_from_word(std::string_view word);
inline bool at_least_warn(JournalLevel level) { return level >= JournalLevel::Warn; }

// One journal line without its line feed: {"t","n","src","lvl","ev"[,"d"]}, "d" left out for
// null, cut to the truncation marker past kMaxLineBytes.
std::string build_line(std::int64_t t, std::uint64_t n, std::string_view tag, JournalLevel level,
                       std::string_view event, Json const& data);

// Compact JSON, as the JSON writer writes it; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string compact_json(Json const& value);
// The same appended to `out`, without the writer's own buffers (the common types written directly).
void append_compact_json(std::string& out, Json const& value);

// Appends `s` as a JSON string literal, escaped the way the JSON writer escapes.
// `Out` needs append(char const*, size_t); nothing here allocates on its own.
template <typename Out>
void append_json_string(Out& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\"", 1);
    for (std::size_t i = 0; i < s.size();) {
        auto const c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            auto len = utf8_sequence_length(s, i);
            if (len == 0) {
                out.append("\xEF\xBF\xBD", 3);
                ++i;
            } else {
                out.append(s.data() + i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"':
                out.append("\\\"", 2);
                break;
            case '\\':
                out.append("\\\\", 2);
                break;
            case '\b':
                out.append("\\b", 2);
                break;
            case '\f':
                out.append("\\f", 2);
                break;
            case '\n':
                out.append("\\n", 2);
                break;
            case '\r':
                out.append("\\r", 2);
                break;
            case '\t':
                out.append("\\t", 2);
                break;
            default:
                if (c < 0x20) {
                    char const esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    out.append(esc, 6);
                } else {
                    char const plain = static_cast<char>(c);
                    out.append(&plain, 1);
                }
        }
        ++i;
    }
    out.append("\"", 1);
}

}  // namespace lumetta::journal
