// Built-in "plugin:" commands: window controls, events, version, opener, start at login.
#include "../lib/atomic_file.h"
#include "../lib/log.h"
#include "../lib/private_files.h"
#include "access_rules.h"
#include "shell.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace lumetta::shell {

namespace {

// The window a window command acts on: the one named by "label", else the caller.
Result<Window*> target_window(Shell& shell, Window& caller, Json const& args) {
    if (args.is_object() && args.contains("label") && args["label"].is_string()) {
        auto* w = shell.window(args["label"].get<std::string>());
        if (!w) return make_error("window not found: " + args["label"].get<std::string>());
        return w;
    }
    return &caller;
}

Result<Json> window_command(Shell& shell, Window& caller, std::string const& command, Json const& args) {
    Window* w = TRY(target_window(shell, caller, args));
    GtkWindow* gw = GTK_WINDOW(w->window);
    if (command == "minimize") {
        gtk_window_iconify(gw);
    } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
        if (gtk_window_is_maximized(gw))
            gtk_window_unmaximize(gw);
        else
            gtk_window_maximize(gw);
    } else if (command == "close") {
        gtk_window_close(gw);
    } else if (command == "set_fullscreen") {
        if (!args.contains("value") || !args["value"].is_boolean())
            return make_error("invalid args `value` for command `set_fullscreen`: expected a boolean");
        if (args["value"].get<bool>())
            gtk_window_fullscreen(gw);
        else
            gtk_window_unfullscreen(gw);
    } else if (command == "start_dragging") {
        GdkDisplay* display = gtk_widget_get_display(w->window);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        int x = 0, y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
        gtk_window_begin_move_drag(gw, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
    } else if (command == "is_maximized") {
        return Json(static_cast<bool>(gtk_window_is_maximized(gw)));
    } else if (command == "is_visible") {
        return Json(static_cast<bool>(gtk_widget_get_visible(w->window)));
    } else if (command == "is_focused") {
        return Json(static_cast<bool>(gtk_window_is_active(gw)));
    } else if (command == "is_fullscreen") {
        GdkWindow* gdk = gtk_widget_get_window(w->window);
        return Json(gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN));
    } else if (command == "title") {
        return Json(gtk_window_get_title(gw) ? gtk_window_get_title(gw) : "");
    } else {
        return make_error("Command plugin:window|" + command + " not found");
    }
    return Json(nullptr);
}

Result<Json> event_command(Shell& shell, Window& caller, std::string const& command, Json const& args) {
    if (command == "listen") {
        if (!args.contains("event") || !args["event"].is_string())
            return make_error("invalid args `event` for command `listen`: expected a string");
        if (!args.contains("handler") || !args["handler"].is_number_integer())
            return make_error("invalid args `handler` for command `listen`: expected an integer");
        long id = shell.next_event_id();
        caller.listeners.push_back({args["event"].get<std::string>(), id, args["handler"].get<long>()});
        return Json(id);
    }
    if (command == "unlisten") {
        if (!args.contains("eventId") || !args["eventId"].is_number_integer())
            return make_error("invalid args `eventId` for command `unlisten`: expected an integer");
        long id = args["eventId"].get<long>();
        std::erase_if(caller.listeners, [id](Listener const& l) { return l.event_id == id; });
        return Json(nullptr);
    }
    if (command == "emit" || command == "emit_to") {
        if (!args.contains("event") || !args["event"].is_string())
            return make_error("invalid args `event` for command `" + command + "`: expected a string");
        shell.emit(args["event"].get<std::string>(), args.value("payload", Json(nullptr)));
        return Json(nullptr);
    }
    return make_error("Command plugin:event|" + command + " not found");
}

Result<Json> app_command(Shell& shell, std::string const& command) {
    auto const& config = shell.config();
    if (command == "version") return Json(config.package.version);
    if (command == "name") return Json(config.package.name);
    if (command == "identifier") return Json(config.identifier);
    if (command == "tauri_version") return Json(LUMETTA_VERSION);
    return make_error("Command plugin:app|" + command + " not found");
}

}  // namespace

void handle_call(Shell& shell, Window& window, std::string const& name, Json const& args, Reply reply) {
    if (name.rfind("plugin:", 0) != 0) {
        if (!dispatch_command(name, args, shell.commands(), reply))
            reply(make_error("Command " + name + " not found"));
        return;
    }
    if (!access::allowed(name, window.label)) {
        reply(make_error(access::refusal(name)));
        return;
    }
    auto bar = name.find('|');
    std::string group = bar == std::string::npos ? "" : name.substr(7, bar - 7);
    std::string command = bar == std::string::npos ? "" : name.substr(bar + 1);
    Json const& object = args.is_object() ? args : Json::object();
    if (group == "window") return reply(window_command(shell, window, command, object));
    if (group == "event") return reply(event_command(shell, window, command, object));
    if (group == "app") return reply(app_command(shell, command));
    if (group == "shell" && command == "open") {
        if (!object.contains("path") || !object["path"].is_string())
            return reply(make_error("invalid args `path` for command `open`: expected a string"));
        auto opened = open_external(object["path"].get<std::string>());
        return reply(opened ? Result<Json>(Json(nullptr)) : Result<Json>(opened.release_error()));
    }
    if (group == "autostart") {
        auto env = shell.commands().env;
        if (command == "is_enabled") {
            auto enabled = autostart_enabled(env);
            return reply(enabled ? Result<Json>(Json(enabled.value())) : Result<Json>(enabled.release_error()));
        }
        if (command == "enable" || command == "disable") {
            auto done = set_autostart(env, command == "enable");
            return reply(done ? Result<Json>(Json(nullptr)) : Result<Json>(done.release_error()));
        }
    }
    if (group == "updater") {
        // The page checks for updates through the host's own commands.
        if (command == "check") return dispatch_command("check_for_update", object, shell.commands(), reply), void();
        if (command == "download_and_install")
            return dispatch_command("install_update", object, shell.commands(), reply), void();
    }
    reply(make_error("Command " + name + " not found"));
}

Result<void> open_external(std::string const& address) {
    static constexpr char const* kAllowed[] = {"http://", "https://", "mailto:", "tel:"};
    bool ok = false;
    for (auto const* prefix : kAllowed)
        if (address.rfind(prefix, 0) == 0) ok = true;
    if (!ok) return make_error("only http, https, mailto and tel addresses can be opened");
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20) return make_error("the address holds control characters");
    // An argv, never a shell: the address cannot become a command.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address.c_str()), nullptr};
    GError* error = nullptr;
    // The browser gets the user's file-creation mask, not the host's private one.
    auto child_setup = [](gpointer) { restore_user_umask(); };
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, child_setup, nullptr, nullptr, &error)) {
        std::string message = error ? error->message : "could not start xdg-open";
        if (error) g_error_free(error);
        return make_error(message);
    }
    return {};
}

namespace {

Result<std::filesystem::path> autostart_file(EnvReader const& env) {
    std::filesystem::path base;
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
        base = *xdg;
    else if (auto home = env("HOME"); home && !home->empty())
        base = std::filesystem::path(*home) / ".config";
    else
        return make_error("could not determine the configuration directory: HOME is not set");
    return base / "autostart" / "Lumetta.desktop";
}

}  // namespace

Result<bool> autostart_enabled(EnvReader const& env) {
    auto file = TRY(autostart_file(env));
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

Result<void> set_autostart(EnvReader const& env, bool enabled) {
    auto file = TRY(autostart_file(env));
    std::error_code ec;
    if (!enabled) {
        std::filesystem::remove(file, ec);
        if (ec) return make_error("could not remove " + file.string() + ": " + ec.message());
        return {};
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error("could not find the program's path: " + ec.message());
    // Exec keys quote paths with spaces; no extra launch arguments.
    std::string exec = exe.string();
    if (exec.find_first_of(" \t\"") != std::string::npos) {
        std::string quoted = "\"";
        for (char c : exec) {
            if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
            quoted += c;
        }
        exec = quoted + "\"";
    }
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Lumetta\nComment=Lumetta start at login\n"
                        "Exec=" + exec + "\nStartupNotify=false\nTerminal=false\n";
    return write_file_atomic(file, entry, 0600);
}

}  // namespace lumetta::shell
