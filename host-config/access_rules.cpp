#include "access_rules.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumetta::access {

namespace {

// The granted table, as data: a key prefix, its commands, and the windows whose pages may
// call them. Nothing is denied; the splash window has no grant at all.
struct Grant {
    char const* prefix;
    std::vector<char const*> commands;
    std::vector<char const*> windows;
};

std::vector<Grant> const& grants() {
    static std::vector<Grant> const table = {
        {"plugin:app|",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "tauri_version"},
         {"main", "logbrowser"}},
        {"plugin:event|", {"emit", "emit_to", "listen", "unlisten"}, {"main", "logbrowser"}},
        {"plugin:image|", {"from_bytes", "from_path", "new", "rgba", "size"}, {"main", "logbrowser"}},
        {"plugin:menu|",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
          "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
          "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
          "text"},
         {"main", "logbrowser"}},
        {"plugin:path|",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
         {"main", "logbrowser"}},
        {"plugin:resources|", {"close"}, {"main", "logbrowser"}},
        {"plugin:tray|",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
         {"main", "logbrowser"}},
        {"plugin:webview|", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
         {"main", "logbrowser"}},
        {"plugin:window|", {"close", "minimize", "start_dragging", "toggle_maximize"}, {"main", "logbrowser"}},
        // The window queries of the default set.
        {"plugin:window|",
         {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
          "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
          "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
          "scale_factor", "theme", "title"},
         {"main", "logbrowser"}},
        {"plugin:autostart|", {"disable", "enable", "is_enabled"}, {"main"}},
        {"plugin:shell|", {"open"}, {"main"}},
        {"plugin:updater|", {"check", "download_and_install"}, {"main"}},
        {"plugin:window|", {"set_fullscreen"}, {"main"}},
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

std::size_t granted_count() { return granted().size(); }

}  // namespace lumetta::access
