#pragma once

#include "../lib/app_handle.h"
#include "../lib/host_state.h"
#include "../lib/paths.h"

namespace lumetta::tray {

// Creates the tray icon when the indicator library can be loaded; its absence is normal.
void setup(AppHandle& app, HostState& state);
// Reads the desktop settings into TrayState.
void load(AppHandle& app, HostState& state, EnvReader const& env);
// Shows and focuses the main window, unless the splash window still exists.
void show_main_window(AppHandle& app);

}  // namespace lumetta::tray
