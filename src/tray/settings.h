#pragma once

#include "../lib/paths.h"
#include "../lib/result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lumetta::tray {

// The desktop settings' close-to-tray flag and whether a tray icon exists.
struct TrayState {
    std::mutex mutex;
    bool close_to_tray = false;
    std::atomic<bool> available{false};
};

// LUMETTA_SETTINGS_DIR when set and not empty, else the data directory; the directory is
// created when missing. The file is "desktop-settings.json" in it.
Result<std::filesystem::path> settings_path(EnvReader const& env);

// The close-to-tray flag of a settings file, or none when the file is unreadable: not a JSON
// object, a non-boolean or repeated "closeToTray". An absent member means off.
std::optional<bool> parse_settings(std::string_view text);

// Two-space indented, three lines, no final line break.
std::string serialize_settings(bool close_to_tray);

// The stored flag; any failure on the way means off.
bool read_close_to_tray(EnvReader const& env);

using FileWriter = std::function<Result<void>(std::filesystem::path const&, std::string_view)>;
// The replace-in-one-step write of the settings file.
Result<void> write_settings_file(std::filesystem::path const& path, std::string_view contents);

// Writes the file first; the flag in memory changes only when that worked.
Result<void> set_close_to_tray(TrayState& tray, EnvReader const& env, bool enabled,
                               FileWriter const& write = write_settings_file);

}  // namespace lumetta::tray
