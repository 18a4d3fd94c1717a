/*
 * Reads an update server's JSON answer into a Release and picks the download for this machine.
 * parse_release checks every field it keeps, using parse_version and is_rfc3339, and stops with an
 * error instead of returning a partial result. release_entry then chooses the URL and signature by
 * platform key, or from the top-level fields. Versions are parsed, printed and ordered by the
 * rules of semantic versioning, so that two of them can be compared.
 */
#include "update_manifest.h"

#include "command_args.h"

#include <charconv>

namespace lumetta {

namespace {

bool is_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_identifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// Refuses leading zeros, so "0" passes and "01" does not. A number beyond 64 bits, such as
// 18446744073709551616, is refused rather than wrapped.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers rely on this to refuse stray dots. The parts are views into `text` and must not outlive
// it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Returns -1, 0 or 1. Numeric identifiers sort before those with letters or hyphens.
int compare_identifiers(std::string const& a, std::string const& b) {
    bool const a_number = is_digits(a), b_number = is_digits(b);
    if (a_number && b_number) {
        // Without leading zeros the longer number is the larger, so "9" comes before "10" without
        // converting either. Identifiers of any length therefore compare without overflow.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (a_number != b_number) return a_number ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Returns -1 for missing or non-digit characters, which the callers' range checks then refuse.
int two_digits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size() || !is_digits(text.substr(at, 2))) return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// A missing or null field gives nothing and leaves `problem` alone; a wrong type also gives
// nothing but sets it. The caller has to check `problem` to tell the two apart.
std::optional<std::string> optional_text(Json const& object, char const* key, std::string& problem) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        problem = std::string("invalid value for `") + key + "`: " + type_mismatch(*it, "a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
    Version version;
    // The build part is cut off first because it may contain hyphens. In "v1.2.3-rc.1+b-5" this
    // takes "b-5", then the first hyphen left separates "rc.1" from "1.2.3".
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        auto build = text.substr(plus + 1);
        for (auto part : split(build, '.'))
            if (!is_identifier(part)) return std::nullopt;
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            // A purely numeric pre-release part may not have leading zeros: "rc.01" is refused,
            // while "rc.01a" passes. Build parts have no such limit. compare_identifiers depends
            // on this rule.
            if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto numbers = split(text, '.');
    if (numbers.size() != 3) return std::nullopt;
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = parse_number(numbers[i]);
        if (!value) return std::nullopt;
        *fields[i] = *value;
    }
    return version;
}

// Writes the form parse_version reads, without a leading "v".
std::string version_text(Version const& version) {
    std::string out =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    for (std::size_t i = 0; i < version.pre_release.size(); ++i) out += (i == 0 ? "-" : ".") + version.pre_release[i];
    if (!version.build.empty()) out += "+" + version.build;
    return out;
}

// Returns -1, 0 or 1. Build metadata is not compared, so 1.0.0+a and 1.0.0+b are equal.
int compare_versions(Version const& a, Version const& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A pre-release comes before its release.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // Both empty means two equal releases. With only one empty, that side is the full release
        // and ranks higher.
        if (a.pre_release.empty() == b.pre_release.empty()) return 0;
        return a.pre_release.empty() ? 1 : -1;
    }
    // The first differing part decides: rc.2 comes before rc.10 because 2 is less than 10.
    for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i)
        if (int c = compare_identifiers(a.pre_release[i], b.pre_release[i]); c != 0) return c;
    // When all shared parts are equal, the shorter list comes first: rc.1 before rc.1.1.
    if (a.pre_release.size() == b.pre_release.size()) return 0;
    return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

bool is_rfc3339(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    if (text.size() < 20 || !is_digits(text.substr(0, 4)) || text[4] != '-' || text[7] != '-') return false;
    // The length check above covers every fixed index up to 19, and the digit check means stoi
    // cannot throw.
    int const year = std::stoi(std::string(text.substr(0, 4)));
    int const month = two_digits(text, 5), day = two_digits(text, 8);
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return false;
    int const hour = two_digits(text, 11), minute = two_digits(text, 14), second = two_digits(text, 17);
    if (text[13] != ':' || text[16] != ':') return false;
    // Second 60 is allowed for leap seconds. The month has to be in range before it indexes the
    // table below.
    if (month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    static int const days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year since 400 divides it; 1900 is not.
    bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int const last = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day < 1 || day > last) return false;
    std::size_t at = 19;
    if (text[at] == '.') {
        std::size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        // A dot needs at least one digit after it.
        if (at == start) return false;
    }
    // This may be empty after a fraction, in which case the size check refuses it. In "+05:30" the
    // hours are read at index 1 and the minutes at 4.
    auto zone = text.substr(at);
    if (zone == "Z" || zone == "z") return true;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return false;
    int const zone_hour = two_digits(zone, 1), zone_minute = two_digits(zone, 4);
    return zone_hour >= 0 && zone_hour <= 23 && zone_minute >= 0 && zone_minute <= 59;
}

Result<Release> parse_release(std::string_view body) {
    Json json;
    try {
        json = Json::parse(body);
    } catch (Json::exception const& e) {
        std::string what = e.what();
        // The JSON library starts its messages with a bracketed exception name; only the readable
        // part after "] " is kept.
        if (auto close = what.find("] "); !what.empty() && what[0] == '[' && close != std::string::npos)
            what.erase(0, close + 2);
        return make_error(what);
    }
    if (!json.is_object()) return make_error(type_mismatch(json, "a map"));

    Release release;
    auto version = json.find("version");
    if (version == json.end()) return make_error("missing field `version`");
    if (!version->is_string()) return make_error("invalid value for `version`: " + type_mismatch(*version, "a string"));
    auto parsed = parse_version(version->get<std::string>());
    if (!parsed) return make_error("invalid value for `version`: " + version->dump() + " is not a semantic version");
    release.version = *parsed;

    // Shared by the four reads below and checked once after them. If several fields have a wrong
    // type, the last one read is reported.
    std::string problem;
    release.notes = optional_text(json, "notes", problem);
    release.pub_date = optional_text(json, "pub_date", problem);
    release.url = optional_text(json, "url", problem);
    release.signature = optional_text(json, "signature", problem);
    if (!problem.empty()) return make_error(problem);
    if (release.pub_date && !is_rfc3339(*release.pub_date))
        return make_error("invalid value for `pub_date`: \"" + *release.pub_date +
                          "\" is not an RFC 3339 date and time");

    // A null `platforms` counts as absent. An empty map is kept, and release_entry then does not
    // fall back to the top-level fields.
    if (auto platforms = json.find("platforms"); platforms != json.end() && !platforms->is_null()) {
        if (!platforms->is_object())
            return make_error("invalid value for `platforms`: " + type_mismatch(*platforms, "a map"));
        std::map<std::string, ReleaseEntry> entries;
        for (auto const& [key, entry] : platforms->items()) {
            if (!entry.is_object())
                return make_error("invalid value for platform `" + key + "`: " + type_mismatch(entry, "a map"));
            ReleaseEntry out;
            // Both fields are required in each entry, so one incomplete platform refuses the whole
            // release, even if this machine would not use it.
            for (auto [field, target] : {std::pair{"url", &out.url}, std::pair{"signature", &out.signature}}) {
                auto it = entry.find(field);
                if (it == entry.end())
                    return make_error(std::string("missing field `") + field + "` in platform `" + key + "`");
                if (!it->is_string())
                    return make_error(std::string("invalid value for `") + field + "` in platform `" + key +
                                      "`: " + type_mismatch(*it, "a string"));
                *target = it->get<std::string>();
            }
            entries.emplace(key, std::move(out));
        }
        release.platforms = std::move(entries);
    }
    return release;
}

// The order of `platform_keys` is the order of preference: the first key present wins.
Result<ReleaseEntry> release_entry(Release const& release, std::vector<std::string> const& platform_keys) {
    if (release.platforms) {
        for (auto const& key : platform_keys)
            if (auto it = release.platforms->find(key); it != release.platforms->end()) return it->second;
        if (platform_keys.size() == 1)
            return make_error("the platform `" + platform_keys[0] +
                              "` was not found in the response `platforms` object");
        std::string list = "[";
        // Builds a quoted list; the keys a and b give ["a", "b" here, and the closing bracket is
        // added in the message below.
        for (std::size_t i = 0; i < platform_keys.size(); ++i) list += (i ? ", \"" : "\"") + platform_keys[i] + "\"";
        return make_error("None of the fallback platforms `" + list +
                          "]` were found in the response `platforms` object");
    }
    // Reached only when the answer had no platform map; both top-level fields are then needed.
    if (!release.url) return make_error("the `url` field was not set on the updater response");
    if (!release.signature) return make_error("the `signature` field was not set on the updater response");
    return ReleaseEntry{*release.url, *release.signature};
}

}  // namespace lumetta
