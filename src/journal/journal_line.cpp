#include "journal_line.h"

#include <charconv>

namespace lumetta::journal {

char const* level_word(JournalLevel level) {
    switch (level) {
    case JournalLevel::Debug: return "debug";
    case JournalLevel::Info: return "info";
    case JournalLevel::Warn: return "warn";
    case JournalLevel::Error: return "error";
    }
    return "info";
}

JournalLevel level_from_word(std::string_view word) {
    if (word == "debug") return JournalLevel::Debug;
    if (word == "warn") return JournalLevel::Warn;
    if (word == "error") return JournalLevel::Error;
    return JournalLevel::Info;
}

std::string compact_json(Json const& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

namespace {

template <typename Number>
void append_number(std::string& out, Number value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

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
    append_json_string(line, utf8_prefix(event, kMaxEventChars));
    std::size_t const head = line.size();
    if (!data.is_null()) {
        line += ",\"d\":";
        line += compact_json(data);
    }
    line += '}';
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
