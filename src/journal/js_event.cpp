/*
 * Decodes the events a page sends into JsEvent values, stopping at the first error.
 * decode_js_events_text parses the text, looks for repeated keys and then joins the path of
 * decode_js_events. There each element goes through decode_one, which picks the object or the
 * array form by its JSON type. Both forms share the same field decoders, so a field obeys the same
 * type rules in either.
 */
#include "js_event.h"

#include "../lib/command_args.h"

#include <limits>
#include <set>

namespace lumetta::journal {

namespace {

// Null is a valid "no time", not an error. 9223372036854775808 is one above the signed maximum and
// is refused, as is a fraction such as 1.5.
Result<std::optional<std::int64_t>> decode_time(Json const& value) {
    if (value.is_null()) return std::optional<std::int64_t>{};
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return make_error("invalid value: integer `" + value.dump() + "`, expected i64");
        return std::optional(static_cast<std::int64_t>(u));
    }
    // Unsigned values were dealt with above, so what arrives here is already stored signed and
    // fits.
    if (value.is_number_integer()) return std::optional(value.get<std::int64_t>());
    return make_error(type_mismatch(value, "i64"));
}

// Only the type is checked; a level name of any spelling passes through.
Result<std::optional<std::string>> decode_level(Json const& value) {
    if (value.is_null()) return std::optional<std::string>{};
    if (!value.is_string()) return make_error(type_mismatch(value, "a string"));
    return std::optional(value.get<std::string>());
}

Result<std::string> decode_name(Json const& value) {
    if (!value.is_string()) return make_error(type_mismatch(value, "a string"));
    return value.get<std::string>();
}

Result<JsEvent> decode_object(Json const& object) {
    JsEvent event;
    // An empty string is accepted as a name, so an empty `ev` could not tell whether the key was
    // there.
    bool has_ev = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto const& key = it.key();
        if (key == "ev") {
            event.ev = TRY(decode_name(*it));
            has_ev = true;
        } else if (key == "t") {
            event.t = TRY(decode_time(*it));
        } else if (key == "lvl") {
            event.lvl = TRY(decode_level(*it));
        } else if (key == "d") {
            // Taken as it is, whatever its type; keys other than these four are ignored.
            event.d = *it;
        }
    }
    if (!has_ev) return make_error("missing field `ev`");
    return event;
}

// Every position must be filled, with null for no time or level: [5, null, "x", null] gives t 5,
// no level and ev "x". The length is checked first because the indexing below relies on it.
Result<JsEvent> decode_array(Json const& array) {
    if (array.size() < 4)
        return make_error("invalid length " + std::to_string(array.size()) +
                          ", expected struct JsEvent with 4 elements");
    if (array.size() > 4)
        return make_error("invalid length " + std::to_string(array.size()) + ", expected fewer elements in array");
    JsEvent event;
    event.t = TRY(decode_time(array[0]));
    event.lvl = TRY(decode_level(array[1]));
    event.ev = TRY(decode_name(array[2]));
    event.d = array[3];
    return event;
}

Result<JsEvent> decode_one(Json const& value) {
    if (value.is_object()) return decode_object(value);
    if (value.is_array()) return decode_array(value);
    return make_error(type_mismatch(value, "struct JsEvent"));
}

}  // namespace

Result<std::vector<JsEvent>> decode_js_events(Json const& events) {
    if (!events.is_array()) return make_error(type_mismatch(events, "a sequence"));
    std::vector<JsEvent> decoded;
    decoded.reserve(events.size());
    for (auto const& value : events) decoded.push_back(TRY(decode_one(value)));
    return decoded;
}

Result<std::vector<JsEvent>> decode_js_events_text(std::string_view text) {
    // The JSON value keeps only the last of two equal keys, so duplicates are caught while parsing:
    // one key set per open object, for the objects that are events (elements of the outer array).
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    // The parser calls this for each token; returning true keeps every value, so the callback only
    // observes.
    auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                open_objects.pop_back();
                break;
            case Json::parse_event_t::key:
                // Inside the outer array and an event object the depth is 2, so keys nested in `d`
                // lie deeper and may repeat here. Unknown keys count too, and only the first
                // repeat is kept for the message.
                if (depth == 2 && duplicate.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
                    duplicate = parsed.get<std::string>();
                break;
            default:
                break;
        }
        return true;
    };
    Json events = Json::parse(text, watch, false);
    // Checked before the syntax result, so text with a repeated key and a later syntax error
    // reports the key.
    if (!duplicate.empty()) return make_error("duplicate field `" + duplicate + "`");
    if (events.is_discarded()) return make_error("the events are not valid JSON");
    return decode_js_events(events);
}

}  // namespace lumetta::journal
