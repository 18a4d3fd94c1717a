/*
 * Turns one event into one line of compact JSON. build_line appends the fixed fields directly to a
 * single string and the data through a recursive writer, then replaces the data with a marker if
 * the whole came out too long. Strings go through the escaper shared with the crash path.
 */
#include "journal_line.h"

#include <charconv>

namespace lumetta::journal {

namespace {

template <typename Number>
void append_number(std::string& out, Number value) {
    // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run
    // out of room. No terminator is written; the returned end gives the length.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

char const* level_word(JournalLevel level) {
    switch (level) {
        case JournalLevel::Debug:
            return "debug";
        case JournalLevel::Info:
            return "info";
        case JournalLevel::Warn:
            return "warn";
        case JournalLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "info";
}

JournalLevel level_from_word(std::string_view word) {
    if (word == "debug") return JournalLevel::Debug;
    if (word == "warn") return JournalLevel::Warn;
    if (word == "error") return JournalLevel::Error;
    return JournalLevel::Info;
}

// Recurses once per nesting level, so stack use grows with the depth of the data.
void append_compact_json(std::string& out, Json const& value) {
    switch (value.type()) {
        case Json::value_t::null:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            append_number(out, value.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            append_number(out, value.get<std::uint64_t>());
            return;
        case Json::value_t::string:
            append_json_string(out, value.get_ref<std::string const&>());
            return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (auto const& item : value) {
                if (!first) out += ',';
                first = false;
                append_compact_json(out, item);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, it.key());
                out += ':';
                append_compact_json(out, it.value());
            }
            out += '}';
            return;
        }
        default:
            // Floating point and binary values are rare here; the JSON writer's own form keeps them exact.
            out += compact_json(value);
            return;
    }
}

std::string compact_json(Json const& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string build_line(std::int64_t t, std::uint64_t n, std::string_view tag, JournalLevel level,
                       std::string_view event, Json const& data) {
    std::string line;
    line.reserve(160 + event.size());
    line += "{\"t\":";
    append_number(line, t);
    line += ",\"n\":";
    append_number(line, n);
    line += ",\"src\":";
    append_json_string(line, tag);
    line += ",\"lvl\":\"";
    line += level_word(level);
    line += "\",\"ev\":";
    // Cutting the name also bounds the head: 64 characters of at most six escaped bytes each make
    // 384 bytes, so a truncated line stays far below kMaxLineBytes.
    append_json_string(line, utf8_prefix(event, kMaxEventChars));
    // Marks the end of the fixed fields, before any data or closing brace, so the line can be
    // rewound to here.
    std::size_t const head = line.size();
    if (!data.is_null()) {
        line += ",\"d\":";
        append_compact_json(line, data);
    }
    line += '}';
    // A line of exactly 8192 bytes is kept. One of 9000 is cut back to the head and ends in
    // "d":{"truncated":9000}}, where the number is the full length of the line, not of its data
    // alone. The marker supplies both closing braces, since the rewind removed the line's own.
    if (line.size() > kMaxLineBytes) {
        std::size_t const dropped = line.size();
        line.resize(head);
        line += ",\"d\":{\"truncated\":";
        append_number(line, dropped);
        line += "}}";
    }
    return line;
}

}  // namespace lumetta::journal
