#pragma once

#include "../lib/json.h"
#include "../lib/paths.h"
#include "../lib/result.h"

#include <string>

namespace lumetta::shell {

class Shell;

// Bodies of the built-in "plugin:" commands the shell answers. Each runs on the main thread;
// `caller` is the label of the calling window, `args` the call's argument object.

enum class WindowAction { Minimize, ToggleMaximize, Close, StartDragging };
enum class WindowQuery { IsMaximized, IsVisible, IsFocused, IsFullscreen, Title };

// On the window named by "label", else the caller.
Result<Json> window_action(Shell& shell, std::string const& caller, Json const& args, WindowAction action);
Result<Json> window_query(Shell& shell, std::string const& caller, Json const& args, WindowQuery query);
Result<Json> set_fullscreen(Shell& shell, std::string const& caller, Json const& args);

// Event subscriptions of the caller's page, and events sent to every listening page.
Result<Json> listen(Shell& shell, std::string const& caller, Json const& args);
Result<Json> unlisten(Shell& shell, std::string const& caller, Json const& args);
Result<Json> emit_event(Shell& shell, Json const& args, std::string const& command);

// Opens an address in the system browser when it is http, https, mailto or tel.
Result<void> open_external(std::string const& address);
// "plugin:shell|open" with {"path": address}.
Result<Json> open_command(Json const& args);

// Start at login: an XDG autostart entry.
Result<bool> autostart_enabled(EnvReader const& env);
Result<void> set_autostart(EnvReader const& env, bool enabled);

}  // namespace lumetta::shell
