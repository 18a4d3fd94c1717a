/*
 * Keeps the close-to-tray flag in a JSON file and in TrayState. Reading goes from path to text to
 * parse_settings and turns a failure at each stage into off. Setting goes the other way: the new
 * text passes through a replaceable FileWriter, and then the flag is updated under the state's
 * mutex.
 */
#include "settings.h"

#include "../lib/atomic_file.h"
#include "../lib/json.h"
#include "../lib/log.h"

namespace lumetta::tray {

namespace {

constexpr char const* kTarget = "app_lib::tray";
constexpr char const* kMember = "closeToTray";

char const* on_off(bool on) { return on ? "on" : "off"; }

}  // namespace

Result<std::filesystem::path> settings_path(EnvReader const& env) {
    auto dir = TRY(settings_dir(env));
    // The data directory also holds the identity metadata, so a new one is private.
    TRY(ensure_private_dir(dir));
    return dir / "desktop-settings.json";
}

std::optional<bool> parse_settings(std::string_view text) {
    int seen = 0;
    Json parsed = Json::parse(
        text,
        [&seen](int depth, Json::parse_event_t event, Json& value) {
            // Depth 1 is the outermost object, so a nested member of the same name is not counted.
            // The parsed object holds one value per name, so a repeat can be noticed only during
            // parsing.
            if (depth == 1 && event == Json::parse_event_t::key && value == kMember) ++seen;
            return true;
        },
        false);
    if (parsed.is_discarded() || !parsed.is_object() || seen > 1) return std::nullopt;
    auto it = parsed.find(kMember);
    if (it == parsed.end()) return false;
    if (!it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::string serialize_settings(bool close_to_tray) { return Json{{kMember, close_to_tray}}.dump(2); }

bool read_close_to_tray(EnvReader const& env) {
    auto path = settings_path(env);
    if (path.is_error()) return false;
    auto text = read_file(path.value());
    if (text.is_error()) return false;
    return parse_settings(text.value()).value_or(false);
}

Result<void> write_settings_file(std::filesystem::path const& path, std::string_view contents) {
    return write_file_atomic(path, contents, 0600);
}

Result<void> set_close_to_tray(TrayState& tray, EnvReader const& env, bool enabled, FileWriter const& write) {
    auto path = TRY(settings_path(env));
    TRY(write(path, serialize_settings(enabled)));
    {
        // The lock covers the assignment alone, so nobody waits for the disk write.
        std::lock_guard lock(tray.mutex);
        tray.close_to_tray = enabled;
    }
    log::info(kTarget, std::string("tray: close-to-tray set to ") + on_off(enabled));
    return {};
}

}  // namespace lumetta::tray
