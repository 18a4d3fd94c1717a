#pragma once

#include "../lib/app_handle.h"
#include "../lib/paths.h"
#include "indicator.h"
#include "settings.h"

#include <string_view>

namespace lumetta::tray {

// Creates the tray icon when the indicator library can be loaded; its absence is normal.
void setup(AppHandle& app, TrayState& tray);
// The same with a given library table, or the reason there is none. Main thread, GTK running.
void setup_with(AppHandle& app, TrayState& tray, Result<IndicatorApi> api);
// Reads the desktop settings into TrayState.
void load(AppHandle& app, TrayState& tray, EnvReader const& env);
// Shows and focuses the main window, unless the splash window still exists.
void show_main_window(AppHandle& app);
// What a tray menu item does: "open" brings the main window forward, "quit" exits with 0.
void activate_menu_item(AppHandle& app, std::string_view id);

}  // namespace lumetta::tray
