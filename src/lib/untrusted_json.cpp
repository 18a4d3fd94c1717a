/*
 * Prepares JSON text for parsing with two linear scans that track whether they are inside a
 * string. The first measures nesting and builds nothing; the second rewrites escapes of unpaired
 * surrogates. parse_untrusted_json runs them in that order and hands the result to the parser,
 * which makes the final decision on syntax.
 */
#include "untrusted_json.h"

#include <cstdint>
#include <optional>

namespace lumetta {

namespace {

std::optional<std::uint16_t> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    std::uint16_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        char const c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

bool is_high(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code unit of a "\uXXXX" escape starting at `at`, if there is one.
std::optional<std::uint16_t> escape_at(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    return hex4(text, at + 2);
}

}  // namespace

bool json_nests_deeper(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (in_string) {
            // Skipping the escaped character keeps \" from ending the string; brackets inside
            // strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string replace_lone_surrogates(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (!in_string) {
            in_string = c == '"';
            continue;
        }
        if (c == '"') {
            in_string = false;
            continue;
        }
        if (c != '\\') continue;
        auto unit = escape_at(text, i);
        if (!unit) {
            ++i;  // any other escape
            continue;
        }
        if (is_high(*unit)) {
            auto next = escape_at(text, i + 6);
            if (next && is_low(*next)) {
                i += 11;
                continue;
            }
        } else if (!is_low(*unit)) {
            i += 5;
            continue;
        }
        // Text is copied in runs between replacements, with `copied` marking the end of the last
        // escape replaced. It stays 0 only when nothing was replaced.
        out.append(text.substr(copied, i - copied));
        out.append("\\ufffd");
        copied = i + 6;
        i += 5;
    }
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

Result<Json> parse_untrusted_json(std::string_view text, int max_depth) {
    if (json_nests_deeper(text, max_depth))
        return make_error("the value nests deeper than " + std::to_string(max_depth) + " levels");
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    Json parsed = Json::parse(replace_lone_surrogates(text), nullptr, false);
    if (parsed.is_discarded()) return make_error("the text is not JSON");
    return parsed;
}

std::string short_quote(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // With limit 4, "abc€" has byte 4 inside the three-byte sign, so the cut moves back to 3 and
    // gives "abc…".
    std::size_t end = limit;
    // Back up to the start of a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "…";
}

}  // namespace lumetta
