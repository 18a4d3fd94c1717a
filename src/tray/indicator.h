#pragma once

#include "../lib/result.h"

#include <gtk/gtk.h>

namespace lumetta::tray {

// The few calls of the status-indicator library the tray uses. The library is loaded at run
// time because many desktops do without it; tests pass their own table.
struct IndicatorApi {
    void* (*create)(char const* id, char const* icon_name, int category) = nullptr;
    void (*set_status)(void* indicator, int status) = nullptr;
    void (*set_menu)(void* indicator, GtkMenu* menu) = nullptr;
    void (*set_title)(void* indicator, char const* title) = nullptr;
    void (*set_secondary_activate_target)(void* indicator, GtkWidget* item) = nullptr;
};

inline constexpr int kCategoryApplicationStatus = 0;
inline constexpr int kStatusActive = 1;

// Loads libayatana-appindicator3, or libappindicator3 without it; the error says why neither loaded.
Result<IndicatorApi> load_indicator_api();

}  // namespace lumetta::tray
