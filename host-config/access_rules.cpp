#include "access_rules.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumetta::access {

namespace {

// The granted table, as data: a key prefix, its commands, and the windows whose pages may
// call them. Only commands the host answers are granted; nothing is denied; the splash window
// has no grant at all.
struct Grant {
    char const* prefix;
    std::vector<char const*> commands;
    std::vector<char const*> windows;
};

std::vector<Grant> const& grants() {
    static std::vector<Grant> const table = {
        // Both windows that show the application: their title bars and the framework queries.
        {"plugin:app|", {"framework_version", "identifier", "name", "version"}, {"main", "logbrowser"}},
        {"plugin:event|", {"emit", "emit_to", "listen", "unlisten"}, {"main", "logbrowser"}},
        {"plugin:window|",
         {"close", "internal_toggle_maximize", "is_focused", "is_fullscreen", "is_maximized", "is_visible", "minimize",
          "start_dragging", "title", "toggle_maximize"},
         {"main", "logbrowser"}},
        // The main window only.
        {"plugin:autostart|", {"disable", "enable", "is_enabled"}, {"main"}},
        {"plugin:shell|", {"open"}, {"main"}},
        {"plugin:updater|", {"check", "download_and_install"}, {"main"}},
        {"plugin:window|", {"set_fullscreen"}, {"main"}},
        {"plugin:voice|",
         {"connect", "engine_available", "leave", "list_devices", "publish_microphone", "set_deafened", "set_devices",
          "set_mic_setting", "set_microphone_muted", "set_participant_volume", "stats"},
         {"main"}},
    };
    return table;
}

std::unordered_map<std::string, std::set<std::string>> const& granted() {
    static auto const map = [] {
        std::unordered_map<std::string, std::set<std::string>> out;
        for (auto const& grant : grants())
            for (auto const* command : grant.commands)
                for (auto const* window : grant.windows) out[std::string(grant.prefix) + command].insert(window);
        return out;
    }();
    return map;
}

}  // namespace

bool allowed(std::string_view key, std::string_view label) {
    auto const& map = granted();
    auto it = map.find(std::string(key));
    // The patterns in use are literal labels, so a match is equality.
    return it != map.end() && it->second.count(std::string(label)) > 0;
}

std::string refusal(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

std::vector<std::string> granted_keys() {
    std::vector<std::string> keys;
    for (auto const& [key, windows] : granted()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace lumetta::access
