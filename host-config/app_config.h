#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetta::config {

struct SemVer {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct PackageInfo {
    std::string name;
    std::string version;
    SemVer semver;
    std::string authors;
    std::string description;
};

// A window definition: the configured windows and the log browser's. Field names follow the
// window definition's JSON keys.
struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool create = true;
    bool center = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool visible = true;
    bool decorations = true;
    bool always_on_top = false;
    bool focus = true;
    bool drag_drop_enabled = true;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of the minisign public key file
};

inline constexpr int kIconSize = 32;

struct AppConfig {
    PackageInfo package;
    std::string identifier;
    std::vector<WindowConfig> windows;  // "main", then "splash"
    UpdaterSettings updater;
    std::vector<std::string> bundle_icons;
    std::array<std::uint8_t, kIconSize * kIconSize * 4> icon_rgba{};
};

inline constexpr char const* kLogBrowserLabel = "logbrowser";

// The log browser's window, created at run time: the application page, decorated, 1100 x 750.
WindowConfig log_browser_window();

// Parses "MAJOR.MINOR.PATCH"; anything else is an error.
std::optional<SemVer> parse_semver(std::string const& text);

// Builds the compiled-in configuration. A malformed compiled-in value is fatal (throws).
AppConfig build_app_config();

// The updater's plugin settings as JSON: {"updater": {"endpoints": [...], "pubkey": "..."}}.
nlohmann::json plugin_settings(AppConfig const& config);

}  // namespace lumetta::config
