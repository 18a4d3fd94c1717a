/*
 * Turns the raw JSON of a request into a checked Want, runs the scan on its app list and writes
 * the findings back as a JSON array of objects. The decoders nest from the whole request to the
 * app list, the single app and its texts, and TRY hands the first error straight up, so a scan
 * starts only on a request that decoded completely. A malformed request answers an error, while an
 * exception from the scan answers an empty list.
 */
#include "activity.h"

#include "../lib/command_args.h"

#include <string>
#include <vector>

namespace lumetta::activity {

namespace {

// The decoders get only the value, not the name the call came in under, so this must stay equal to
// the name in the command table for errors to name the right command.
constexpr char const* kCommand = "detect_activity";

struct PinnedApp {
    std::string exe;
    std::string label;
};

// These defaults stand for every key or trailing array element the request leaves out.
struct Want {
    bool games = false;
    bool music = false;
    bool music_track = false;
    std::vector<PinnedApp> apps;
};

struct Detected {
    std::string category;
    std::string name;
};

// Decoding follows the page's JSON reader: objects by key (unknown keys ignored, a missing
// required key named), or arrays in key order; the first failure is the message.
Error bad_want(std::string const& reason) { return invalid_args("want", kCommand, reason); }

Result<bool> decode_bool(Json const& value) {
    if (!value.is_boolean()) return bad_want(type_mismatch(value, "a boolean"));
    return value.get<bool>();
}

Result<std::string> decode_text(Json const& value) {
    if (!value.is_string()) return bad_want(type_mismatch(value, "a string"));
    return value.get<std::string>();
}

Error too_long(std::size_t length) {
    return bad_want("invalid length " + std::to_string(length) + ", expected fewer elements in array");
}

Result<PinnedApp> decode_pinned_app(Json const& value) {
    PinnedApp app;
    if (value.is_array()) {
        // No part of an app is optional: an array must hold exactly two elements, and its length
        // is checked before either is decoded.
        if (value.size() < 2)
            return bad_want("invalid length " + std::to_string(value.size()) +
                            ", expected struct PinnedApp with 2 elements");
        if (value.size() > 2) return too_long(value.size());
        app.exe = TRY(decode_text(value[0]));
        app.label = TRY(decode_text(value[1]));
        return app;
    }
    if (!value.is_object()) return bad_want(type_mismatch(value, "struct PinnedApp"));
    bool has_exe = false, has_label = false;
    for (auto const& [key, member] : value.items()) {
        if (key == "exe") {
            app.exe = TRY(decode_text(member));
            has_exe = true;
        } else if (key == "label") {
            app.label = TRY(decode_text(member));
            has_label = true;
        }
    }
    // Flags record presence because an empty string is an accepted value. When both keys are
    // missing, `exe` is the one named.
    if (!has_exe) return bad_want("missing field `exe`");
    if (!has_label) return bad_want("missing field `label`");
    return app;
}

Result<std::vector<PinnedApp>> decode_apps(Json const& value) {
    if (!value.is_array()) return bad_want(type_mismatch(value, "a sequence"));
    std::vector<PinnedApp> apps;
    for (auto const& element : value) apps.push_back(TRY(decode_pinned_app(element)));
    return apps;
}

Result<Want> decode_want(Json const& value) {
    Want want;
    if (value.is_array()) {
        // Unlike for an app, a short array is accepted: [true, false] sets games and music and
        // leaves the track flag false and the apps empty. Five elements fail before the first is
        // decoded.
        if (value.size() > 4) return too_long(value.size());
        if (value.size() > 0) want.games = TRY(decode_bool(value[0]));
        if (value.size() > 1) want.music = TRY(decode_bool(value[1]));
        if (value.size() > 2) want.music_track = TRY(decode_bool(value[2]));
        if (value.size() > 3) want.apps = TRY(decode_apps(value[3]));
        return want;
    }
    if (!value.is_object()) return bad_want(type_mismatch(value, "struct Want"));
    for (auto const& [key, member] : value.items()) {
        if (key == "games") {
            want.games = TRY(decode_bool(member));
        } else if (key == "music") {
            want.music = TRY(decode_bool(member));
        } else if (key == "musicTrack") {
            want.music_track = TRY(decode_bool(member));
        } else if (key == "apps") {
            want.apps = TRY(decode_apps(member));
        }
    }
    return want;
}

// This build recognises nothing; other platforms scan running programs here.
std::vector<Detected> detect(std::vector<PinnedApp> apps) {
    apps.clear();
    return {};
}

Json to_json(std::vector<Detected> const& found) {
    // Starting from an array makes an empty result answer [] instead of null.
    Json list = Json::array();
    for (auto const& item : found) list.push_back({{"category", item.category}, {"name", item.name}});
    return list;
}

}  // namespace

Result<Json> detect_activity(Json const& raw) {
    Want want = TRY(decode_want(raw));
    // Already on a task-pool thread; the work is nothing here, so it runs in place. A failing
    // scan means nothing was found.
    std::vector<Detected> found;
    try {
        found = detect(std::move(want.apps));
    } catch (...) {
        found.clear();
    }
    return to_json(found);
}

}  // namespace lumetta::activity
