// Built-in "plugin:" commands: window controls, events, opener, start at login.
#include "builtins.h"

#include "../lib/atomic_file.h"
#include "../lib/private_files.h"
#include "../lib/untrusted_json.h"
#include "shell.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace lumetta::shell {

namespace {

// The window a window command acts on: the one named by "label", else the caller.
Result<Window*> target_window(Shell& shell, std::string const& caller, Json const& args) {
    // A missing or non-string "label" falls back to the caller, but a string that names no window
    // is an error.
    std::string label = caller;
    if (args.is_object() && args.contains("label") && args["label"].is_string())
        label = args["label"].get<std::string>();
    auto* w = shell.window(label);
    if (!w) return make_error("window not found: " + label);
    return w;
}

}  // namespace

// These calls pass requests to the window manager, so the null answer means the request was made,
// not that the window has already changed.
Result<Json> window_action(Shell& shell, std::string const& caller, Json const& args, WindowAction action) {
    Window* w = TRY(target_window(shell, caller, args));
    GtkWindow* gw = GTK_WINDOW(w->window);
    switch (action) {
        case WindowAction::Minimize:
            gtk_window_iconify(gw);
            break;
        case WindowAction::ToggleMaximize:
            if (gtk_window_is_maximized(gw))
                gtk_window_unmaximize(gw);
            else
                gtk_window_maximize(gw);
            break;
        case WindowAction::Close:
            // Acts like the window's own close button: a delete-event handler still runs and can
            // keep the window open.
            gtk_window_close(gw);
            break;
        case WindowAction::StartDragging: {
            // The request comes from the page without a GDK event, so the pointer's position is
            // read from the seat in root coordinates, and GDK_CURRENT_TIME stands in for the
            // event's timestamp.
            GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->window));
            int x = 0, y = 0;
            gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
            gtk_window_begin_move_drag(gw, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
            break;
        }
    }
    return Json(nullptr);
}

Result<Json> window_query(Shell& shell, std::string const& caller, Json const& args, WindowQuery query) {
    Window* w = TRY(target_window(shell, caller, args));
    GtkWindow* gw = GTK_WINDOW(w->window);
    switch (query) {
        case WindowQuery::IsMaximized:
            return Json(static_cast<bool>(gtk_window_is_maximized(gw)));
        case WindowQuery::IsVisible:
            return Json(static_cast<bool>(gtk_widget_get_visible(w->window)));
        case WindowQuery::IsFocused:
            return Json(static_cast<bool>(gtk_window_is_active(gw)));
        case WindowQuery::IsFullscreen: {
            // A widget has no GdkWindow until it is realized; such a window is answered as not
            // fullscreen.
            GdkWindow* gdk = gtk_widget_get_window(w->window);
            return Json(gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN));
        }
        case WindowQuery::Title:
            // GTK returns null for a window without a title, which the page receives as an empty
            // string.
            return Json(gtk_window_get_title(gw) ? gtk_window_get_title(gw) : "");
    }
    return Json(nullptr);
}

Result<Json> set_fullscreen(Shell& shell, std::string const& caller, Json const& args) {
    Window* w = TRY(target_window(shell, caller, args));
    // Only a JSON boolean passes; 1 or "true" is refused. Arguments that are not an object also
    // end here, because contains() is then false.
    if (!args.contains("value") || !args["value"].is_boolean())
        return make_error("invalid args `value` for command `set_fullscreen`: expected a boolean");
    if (args["value"].get<bool>())
        gtk_window_fullscreen(GTK_WINDOW(w->window));
    else
        gtk_window_unfullscreen(GTK_WINDOW(w->window));
    return Json(nullptr);
}

Result<Json> listen(Shell& shell, std::string const& caller, Json const& args) {
    // The empty object instead of `args` is deliberate in effect: a "label" in the arguments is
    // ignored, so a page can subscribe only for its own window.
    Window* w = TRY(target_window(shell, caller, Json::object()));
    if (!args.contains("event") || !args["event"].is_string())
        return make_error("invalid args `event` for command `listen`: expected a string");
    if (!args.contains("handler") || !args["handler"].is_number_integer())
        return make_error("invalid args `handler` for command `listen`: expected an integer");
    long id = shell.next_event_id();
    // Stores the page's handler number beside the new id. That id is the answer, and the page
    // passes it back as "eventId" to unlisten.
    w->listeners.push_back({args["event"].get<std::string>(), id, args["handler"].get<long>()});
    return Json(id);
}

Result<Json> unlisten(Shell& shell, std::string const& caller, Json const& args) {
    Window* w = TRY(target_window(shell, caller, Json::object()));
    if (!args.contains("eventId") || !args["eventId"].is_number_integer())
        return make_error("invalid args `eventId` for command `unlisten`: expected an integer");
    long id = args["eventId"].get<long>();
    // Only the caller's list is searched. An id that is not in it removes nothing and still
    // succeeds, so repeating an unlisten is harmless.
    std::erase_if(w->listeners, [id](Listener const& l) { return l.event_id == id; });
    return Json(nullptr);
}

// `command` serves only the error text, so several commands can share this body and each report
// its own name.
Result<Json> emit_event(Shell& shell, Json const& args, std::string const& command) {
    if (!args.contains("event") || !args["event"].is_string())
        return make_error("invalid args `event` for command `" + command + "`: expected a string");
    // A missing payload is delivered as null. value() needs an object, which the check above has
    // already established.
    Json payload = args.value("payload", Json(nullptr));
    // The listening page must be able to take the payload back in: one it could not is refused
    // here rather than dropped there.
    if (json_nests_deeper(payload.dump(-1, ' ', false, Json::error_handler_t::replace), kMaxJsonDepth - 2))
        return make_error("the event's payload nests too deeply to be delivered");
    shell.emit(args["event"].get<std::string>(), payload);
    return Json(nullptr);
}

Result<Json> open_command(Json const& args) {
    if (!args.contains("path") || !args["path"].is_string())
        return make_error("invalid args `path` for command `open`: expected a string");
    // Despite its name, "path" must carry an address with one of the accepted prefixes; a plain
    // file path is refused.
    TRY(open_external(args["path"].get<std::string>()));
    return Json(nullptr);
}

Result<void> open_external(std::string const& address) {
    static constexpr char const* kAllowed[] = {"http://", "https://", "mailto:", "tel:"};
    bool ok = false;
    for (auto const* prefix : kAllowed)
        if (address.rfind(prefix, 0) == 0) ok = true;
    if (!ok) return make_error("only http, https, mailto and tel addresses can be opened");
    // The cast below matters where char is signed: bytes of non-ASCII characters would otherwise
    // be negative and count as control characters.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20) return make_error("the address holds control characters");
    // An argv, never a shell: the address cannot become a command.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address.c_str()), nullptr};
    GError* error = nullptr;
    // The browser gets the user's file-creation mask, not the host's private one.
    auto child_setup = [](gpointer) { restore_user_umask(); };
    // Success means only that xdg-open was started; its exit status is not seen. The setup
    // function runs in the child before the program is executed, so the host's own mask stays as
    // it is. GLib reaps the child, because the flags do not ask to do that here.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, child_setup, nullptr, nullptr, &error)) {
        std::string message = error ? error->message : "could not start xdg-open";
        if (error) g_error_free(error);
        return make_error(message);
    }
    return {};
}

namespace {

// XDG_CONFIG_HOME counts only as an absolute path; an empty or relative value falls through to
// HOME. Both functions below use this one lookup, so they agree on the file.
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
    // Only the file's presence is tested, not its content. The error code keeps exists() from
    // throwing, and a failed lookup reads as not enabled.
    return std::filesystem::exists(file, ec);
}

Result<void> set_autostart(EnvReader const& env, bool enabled) {
    auto file = TRY(autostart_file(env));
    std::error_code ec;
    if (!enabled) {
        // Removing a file that is not there sets no error, so switching off twice succeeds.
        std::filesystem::remove(file, ec);
        if (ec) return make_error("could not remove " + file.string() + ": " + ec.message());
        return {};
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    // The link names the binary now running, so enabling again after the program has moved writes
    // the new path.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error("could not find the program's path: " + ec.message());
    // Exec keys quote paths with spaces; no extra launch arguments.
    std::string exec = exe.string();
    if (exec.find_first_of(" \t\"") != std::string::npos) {
        // The path /opt/My App/lumetta becomes "/opt/My App/lumetta" with the quotes included,
        // which keeps it one argument. Inside the quotes, the four characters tested below get a
        // backslash in front.
        std::string quoted = "\"";
        for (char c : exec) {
            if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
            quoted += c;
        }
        exec = quoted + "\"";
    }
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Lumetta\nComment=Lumetta start at login\n"
                        "Exec=" + exec + "\nStartupNotify=false\nTerminal=false\n";
    // The entry is written in full each time, so enabling again replaces any edits made to it.
    // Mode 0600 limits reading and writing to the user.
    return write_file_atomic(file, entry, 0600);
}

}  // namespace lumetta::shell
