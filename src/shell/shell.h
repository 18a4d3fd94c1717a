#pragma once

#include "../lib/app_handle.h"
#include "../lib/json.h"
#include "../lib/paths.h"
#include "../lib/result.h"
#include "app_config.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace lumetta::shell {

inline constexpr char const* kScheme = "lumetta";
inline constexpr char const* kOrigin = "lumetta://localhost";

struct Listener {
    std::string event;
    long event_id;
    long handler;
};

struct Window {
    std::string label;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    // The token the bridge of the document shown brought with its first call (empty until then).
    std::string token;
    std::vector<Listener> listeners;
    // The address last handed to the system browser for this document, so it opens once.
    std::string handed_outside;
};

class Shell;

// Called exactly once per handled call, from any thread.
using Reply = std::function<void(Result<Json>)>;

// Routes one page call that passed the bridge's checks and the access rules. Runs on the main
// thread; answers through `reply` exactly once, now or later from any thread.
using Dispatch =
    std::function<void(Shell& shell, Window& caller, std::string const& name, Json const& args, Reply reply)>;

// Our desktop web-view layer: windows by label, one shared web context, the page scheme,
// the command bridge and events. Lives on the main thread; other threads reach it through
// run_on_main and the AppHandle requests, which marshal themselves.
class Shell final : public AppHandle {
public:
    struct Hooks {
        // Close request on "main": return true to keep the window (it was hidden instead).
        std::function<bool()> on_main_close;
        // Exit requested (code), then exit.
        std::function<void(std::optional<int>)> on_exit_requested;
        std::function<void()> on_exit;
    };

    // The web view keeps its storage under `data_dir`; with an empty path, only in memory.
    Shell(config::AppConfig const& config, Dispatch dispatch, std::filesystem::path const& data_dir);
    ~Shell() override;

    void set_hooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Creates every configured window that has `create` set.
    void create_configured_windows();
    // Runs the GTK loop until exit.
    void run();

    // AppHandle
    void run_on_main(std::function<void()> task) override;
    bool has_window(std::string const& label) override;
    Result<void> show_window(std::string const& label) override;
    Result<void> hide_window(std::string const& label) override;
    Result<void> focus_window(std::string const& label) override;
    Result<void> close_window(std::string const& label) override;
    Result<void> create_window(config::WindowConfig const& definition) override;
    void emit(std::string const& event, Json const& payload) override;
    void request_exit(std::optional<int> code) override;

    // Used by the bridge and built-in commands (main thread only).
    Window* window(std::string const& label);
    Window* window_for_view(WebKitWebView* view);
    config::AppConfig const& config() const { return m_config; }
    long next_event_id() { return ++m_event_ids; }
    // One page call from `window`: the access rules for "plugin:" names, then the dispatch function.
    void handle_call(Window& window, std::string const& name, Json const& args, Reply reply);
    void on_window_destroyed(std::string const& label);
    bool handle_delete(std::string const& label);
    WebKitWebContext* context() const { return m_context; }

private:
    Result<void> on_main(std::function<Result<void>()> task);
    Window& build_window(config::WindowConfig const& config);
    void exit_now();

    config::AppConfig const& m_config;
    Dispatch m_dispatch;
    WebKitWebContext* m_context = nullptr;
    std::map<std::string, std::unique_ptr<Window>> m_windows;
    Hooks m_hooks;
    long m_event_ids = 0;
    bool m_exit_requested = false;
    bool m_exited = false;
    bool m_automation = false;
};

// Opens an address in the system browser when it is http, https, mailto or tel.
Result<void> open_external(std::string const& address);

// Start at login: an XDG autostart entry.
Result<bool> autostart_enabled(EnvReader const& env);
Result<void> set_autostart(EnvReader const& env, bool enabled);

}  // namespace lumetta::shell
