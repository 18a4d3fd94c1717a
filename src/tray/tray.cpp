#include "tray.h"

#include "../lib/atomic_file.h"
#include "../lib/log.h"
#include "settings.h"

#include <array>
#include <filesystem>
#include <string>

namespace lumetta::tray {

namespace {

constexpr char const* kTarget = "app_lib::tray";

struct MenuEntry {
    char const* id;
    char const* text;
};
constexpr std::array<MenuEntry, 2> kMenu{{{"open", "Open Lumetta"}, {"quit", "Quit Lumetta"}}};

// The icon and its menu live as long as the process; kept here so they stay reachable.
struct TrayIcon {
    void* indicator = nullptr;
    GtkWidget* menu = nullptr;
};
TrayIcon g_icon;

struct ItemAction {
    AppHandle* app;
    std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
    auto* action = static_cast<ItemAction*>(data);
    activate_menu_item(*action->app, action->id);
}

void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

GtkWidget* build_menu(AppHandle& app) {
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    for (auto const& entry : kMenu) {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text);
        g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemAction{&app, entry.id},
                              free_item_action, GConnectFlags(0));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        gtk_widget_show(item);
    }
    return menu;
}

// The indicator takes an icon by name or file path, so the window's default icon is saved
// as a PNG in the user's runtime directory, readable by this user only (the panel reads it
// as the same user). Empty when there is no icon to show.
std::string default_icon_file() {
    GList* icons = gtk_window_get_default_icon_list();
    GdkPixbuf* largest = nullptr;
    for (GList* it = icons; it; it = it->next) {
        auto* pixbuf = GDK_PIXBUF(it->data);
        if (!largest || gdk_pixbuf_get_width(pixbuf) > gdk_pixbuf_get_width(largest)) largest = pixbuf;
    }
    std::string path;
    gchar* png = nullptr;
    gsize size = 0;
    // Only the session's own runtime directory; GLib's fallback would be a folder in the home.
    char const* runtime = g_getenv("XDG_RUNTIME_DIR");
    bool const usable = runtime && runtime[0] == '/';
    if (usable && largest && gdk_pixbuf_save_to_buffer(largest, &png, &size, "png", nullptr, nullptr)) {
        auto dir = std::filesystem::path(runtime) / kAppIdentifier;
        auto file = dir / "tray-icon.png";
        if (!ensure_private_dir(dir).is_error() &&
            !write_file_atomic(file, std::string_view(png, size), 0600).is_error())
            path = file.string();
    }
    g_free(png);
    g_list_free(icons);
    return path;
}

void warn_no_icon(std::string const& why) {
    log::warn(kTarget, "tray: could not create the icon, closing the window will quit: " + why);
}

}  // namespace

void setup(AppHandle& app, TrayState& tray) { setup_with(app, tray, load_indicator_api()); }

void setup_with(AppHandle& app, TrayState& tray, Result<IndicatorApi> loaded) {
    if (loaded.is_error()) return warn_no_icon(loaded.error());
    IndicatorApi const& api = loaded.value();
    GtkWidget* menu = build_menu(app);
    void* indicator = api.create("lumetta", default_icon_file().c_str(), kCategoryApplicationStatus);
    if (!indicator) {
        g_object_unref(menu);
        return warn_no_icon("the indicator library returned no icon");
    }
    api.set_title(indicator, "Lumetta");
    api.set_menu(indicator, GTK_MENU(menu));
    // The panel shows the menu on a left click; the middle click opens the window instead.
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    if (items) api.set_secondary_activate_target(indicator, GTK_WIDGET(items->data));
    g_list_free(items);
    api.set_status(indicator, kStatusActive);
    g_icon = TrayIcon{indicator, menu};
    tray.available.store(true);
    log::info(kTarget, "tray: icon created");
}

void load(AppHandle&, TrayState& tray, EnvReader const& env) {
    bool const on = read_close_to_tray(env);
    {
        std::lock_guard lock(tray.mutex);
        tray.close_to_tray = on;
    }
    log::info(kTarget, std::string("tray: close-to-tray is ") + (on ? "on" : "off"));
}

void show_main_window(AppHandle& app) {
    // Start-up still runs; the hand-over shows the main window itself.
    if (app.has_window("splash") || !app.has_window("main")) return;
    // The shell's focus request presents the window, which also restores it when minimised.
    (void)app.show_window("main");
    (void)app.focus_window("main");
}

void activate_menu_item(AppHandle& app, std::string_view id) {
    if (id == "open") {
        show_main_window(app);
    } else if (id == "quit") {
        app.request_exit(0);
    }
}

}  // namespace lumetta::tray
