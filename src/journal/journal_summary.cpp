/*
 * Boils the journal of one session down to a few facts and renders them as JSON.
 * read_summary_facts passes each line to add_summary_line, which changes the facts only for a
 * usable record; build_summary then builds the object and lets boot_relation compare the recorded
 * boot time with the new one. Later records overwrite what earlier ones set, so lines must be
 * added in file order.
 */
#include "journal_summary.h"

#include "utf8.h"

#include "../lib/untrusted_json.h"

#include <fstream>
#include <limits>

namespace lumetta::journal {

namespace {

// The JSON library counts unsigned numbers as integers too, so the first test must exclude them or
// a value above the signed maximum would be converted unchecked. Fractions and non-numbers give
// none.
std::optional<std::int64_t> as_i64(Json const& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

// The pointer refers into `object` and is good only as long as that value lives unchanged.
Json const* member(Json const& object, char const* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

void add_summary_line(SummaryFacts& facts, std::string_view line) {
    // A damaged file must not take start-up down: copying a deep value would overflow the stack.
    if (json_nests_deeper(line)) return;
    Json parsed = Json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return;
    Json const* t_value = member(parsed, "t");
    Json const* ev_value = member(parsed, "ev");
    if (!t_value || !ev_value || !ev_value->is_string()) return;
    auto t = as_i64(*t_value);
    if (!t) return;
    auto const& ev = ev_value->get_ref<std::string const&>();
    Json const* d = member(parsed, "d");

    // Nothing is stored before this point, so a rejected line leaves the facts as they were.
    facts.last_record_ms = *t;
    if (ev == "hb") {
        facts.last_heartbeat = Json{{"d", d ? *d : Json()}, {"t", *t}};
    } else if (ev == "session_end") {
        Json const* reason = d ? member(*d, "reason") : nullptr;
        // Without a text reason "exit" is stored, so a session_end record of any shape makes
        // `endedCleanly` true.
        facts.end_reason = reason && reason->is_string() ? reason->get<std::string>() : "exit";
    } else if (ev == "session_start") {
        facts.started_ms = *t;
        Json const* version = d ? member(*d, "version") : nullptr;
        facts.version = version && version->is_string() ? std::optional(version->get<std::string>()) : std::nullopt;
        Json const* boot = d ? member(*d, "boot_ms") : nullptr;
        facts.boot_ms = boot ? as_i64(*boot) : std::nullopt;
    } else {
        // Any later event of this branch clears the flag again; heartbeats and session records
        // leave it alone.
        facts.updating = ev == "update_install_started";
        facts.recent.emplace_back(*t, ev);
        if (facts.recent.size() > kSummaryEvents) facts.recent.pop_front();
    }
}

std::optional<SummaryFacts> read_summary_facts(std::filesystem::path const& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    SummaryFacts facts;
    // Line by line, so memory follows the longest line rather than the file. A line feed never
    // occurs inside a UTF-8 sequence, so checking each line checks the whole file.
    std::string line;
    while (std::getline(in, line)) {
        if (!utf8_valid(line)) return std::nullopt;
        std::string_view text = line;
        // At end of file getline found no line feed, so a last carriage return is not part of a
        // line ending and stays.
        if (!in.eof() && text.ends_with('\r')) text.remove_suffix(1);
        add_summary_line(facts, text);
    }
    // The loop also stops on a read error; without this check a half-read file would pass for a
    // complete one.
    if (in.bad()) return std::nullopt;
    return facts;
}

char const* boot_relation(std::optional<std::int64_t> previous, std::optional<std::int64_t> current) {
    if (!previous || !current) return "unknown";
    // Two 64-bit values can differ by more than 64 bits hold, hence the wider type. Boot times
    // 1,000,000 and 1,060,000 differ by 60,000 and still count as the same boot; 1,060,001 does
    // not.
    __int128 diff = static_cast<__int128>(*previous) - *current;
    if (diff < 0) diff = -diff;
    return diff <= kSameBootSlackMs ? "same_boot" : "pc_restarted";
}

Json build_summary(SummaryFacts const& facts, std::string const& file_name, std::optional<std::int64_t> new_boot_ms) {
    auto or_null = [](auto const& value) { return value ? Json(*value) : Json(); };
    Json events = Json::array();
    for (auto const& [t, ev] : facts.recent) events.push_back(Json{{"ev", ev}, {"t", t}});
    return Json{
        {"bootRelation", boot_relation(facts.boot_ms, new_boot_ms)},
        {"endReason", or_null(facts.end_reason)},
        {"endedCleanly", facts.end_reason.has_value()},
        {"file", utf8_lossy(file_name)},
        {"lastEvents", std::move(events)},
        {"lastHeartbeat", facts.last_heartbeat},
        {"lastRecordMs", or_null(facts.last_record_ms)},
        {"startedMs", or_null(facts.started_ms)},
        {"updating", facts.updating},
        {"version", or_null(facts.version)},
    };
}

}  // namespace lumetta::journal
