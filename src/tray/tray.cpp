#include "tray.h"

namespace lumetta::tray {

// FIXME: the tray icon and the desktop settings are not built yet.
void setup(AppHandle&, HostState&) {}
void load(AppHandle&, HostState&, EnvReader const&) {}

void show_main_window(AppHandle& app) {
    if (app.has_window("splash")) return;
    (void)app.show_window("main");
    (void)app.focus_window("main");
}

}  // namespace lumetta::tray
