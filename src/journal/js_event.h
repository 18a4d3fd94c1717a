#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta::journal {

// One event from the page: {"ev", "t"?, "lvl"?, "d"?} or [t, lvl, ev, d].
struct JsEvent {
    std::optional<std::int64_t> t;
    std::optional<std::string> lvl;
    std::string ev;
    Json d;  // null when absent
};

// Decodes the whole `events` value or nothing; the error is the reason alone
// (e.g. "missing field `ev`"), which the command wraps into its invalid-args text.
Result<std::vector<JsEvent>> decode_js_events(Json const& events);

// The same from JSON text, where a key given twice in an event can still be seen.
Result<std::vector<JsEvent>> decode_js_events_text(std::string_view text);

}  // namespace lumetta::journal
