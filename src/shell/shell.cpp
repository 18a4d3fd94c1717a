/*
 * Hosts the application's pages in GTK windows with WebKit views and serves them from built-in
 * assets under a scheme of its own. A page call arrives in on_script_message, is decoded against
 * the window's token, goes through handle_call to the dispatch function and returns through
 * send_reply on the main thread. Events travel the other way: emit runs script in windows with a
 * matching listener. The shared state is m_windows, keyed by label and used on the main thread, so
 * the Shell has to be constructed there; other threads come in through run_on_main or on_main.
 */
#include "shell.h"

#include "../lib/log.h"
#include "../lib/paths.h"
#include "../lib/untrusted_json.h"
#include "access_rules.h"
#include "asset_stream.h"
#include "bridge_call.h"
#include "builtins.h"
#include "view_settings.h"

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <future>
#include <thread>

extern "C" char const lumetta_bridge_js[];
extern "C" char const lumetta_bridge_channel_js[];

namespace lumetta::shell {

namespace {

constexpr char const* kTarget = "app_lib::shell";
// The script world that alone holds the host's message channel.
constexpr char const* kBridgeWorld = "lumetta-bridge";

// Empty until the Shell constructor stores its thread here. A default id equals no running thread,
// so before that on_main_thread answers no everywhere and run_on_main queues.
std::thread::id g_main_thread;

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again: with a to aa, ba becomes baa at position 1 and the search goes on from 3. `from`
// must not be empty.
std::string replace_all(std::string text, std::string const& from, std::string const& to) {
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

// The slash after the origin is part of the match, so a host that only begins with localhost, such
// as localhostx, does not pass, and neither does the bare origin without a path.
bool on_our_origin(char const* uri) {
    if (!uri) return false;
    std::string prefix = std::string(kOrigin) + "/";
    return std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

// A fallback page still goes out with status 200; its flag only leads to a log line, where
// /settings is shown as settings. Only an empty answer becomes an error.
void serve_scheme(WebKitURISchemeRequest* request, gpointer) {
    char const* path = webkit_uri_scheme_request_get_path(request);
    auto answer = assets::answer(path ? path : "/");
    if (answer && answer->fallback) {
        std::string shown = path ? path : "";
        if (!shown.empty() && shown.front() == '/') shown.erase(0, 1);
        log::debug("app_lib::assets", "Asset `" + shown + "` not found; fallback to index.html");
    }
    if (!answer) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the page is missing from this build");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = asset_stream_new(*answer->asset);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer->asset->size));
    webkit_uri_scheme_response_set_content_type(response, answer->mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// Holds the label, not a Window pointer: the window is looked up for each message, so one already
// erased gives null instead of a dangling pointer.
struct ViewData {
    Shell* shell;
    std::string label;
};

constexpr std::size_t kLargeAnswer = 8u << 20;

// A reply kept until the command answers; replies are sent on the main thread only.
struct PendingReply {
    // on_script_message takes one reference for each of the two pointers. Copying the struct adds
    // none, so send_reply, which releases both, must run exactly once among all the copies.
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

// Wraps the result as JSON text, so that a result of 3 is sent as {"ok":true,"value":3} and a
// failure carries its message under error.
void send_reply(PendingReply pending, Result<Json> result) {
    Json answer = result ? Json{{"ok", true}, {"value", std::move(result).value()}}
                         : Json{{"ok", false}, {"error", result.error()}};
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw here and leave the call unanswered.
    std::string text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The JSON tree goes before the text is copied into a script value, so a big answer does not
    // exist three times at once.
    answer = Json();
    JSCValue* value = jsc_value_new_string(pending.context, text.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending.reply);
    g_object_unref(pending.context);
    // A large answer (a big query) leaves its pages to the allocator; give them back.
    if (text.size() > kLargeAnswer) {
        text = std::string();
        ::malloc_trim(0);
    }
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* view_data = static_cast<ViewData*>(data);
    Shell& shell = *view_data->shell;
    Window* window = shell.window(view_data->label);
    // A command can answer long after this handler has returned, so both objects are kept alive
    // here. TRUE, returned below, tells WebKit that the reply is taken care of.
    PendingReply pending{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    // The channel exists only in the bridge's own script world of the top frame; the window must
    // still show a document of our origin.
    if (!window || !jsc_value_is_string(value) || !on_our_origin(webkit_web_view_get_uri(window->view))) {
        send_reply(pending, make_error(kRefused));
        return TRUE;
    }
    char* raw = jsc_value_to_string(value);
    std::string text = raw ? raw : "";
    g_free(raw);
    auto call = decode_bridge_message(text, kOrigin, window->token);
    text = std::string();
    if (call.is_error()) {
        send_reply(pending, call.release_error());
        return TRUE;
    }
    // Copies of the reply function share this one flag. The atomic exchange lets the first answer
    // through and drops the rest, even from two threads at once; a second send_reply would release
    // the references twice.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    shell.handle_call(*window, call.value().name, call.value().args,
                      [&shell, pending, answered](Result<Json> result) mutable {
                          if (answered->exchange(true)) return;  // exactly one answer per call
                          if (on_main_thread()) {
                              send_reply(pending, std::move(result));
                              return;
                          }
                          auto shared = std::make_shared<Result<Json>>(std::move(result));
                          shell.run_on_main([pending, shared] { send_reply(pending, std::move(*shared)); });
                      });
    return TRUE;
}

// Where a frame the page embeds may go on its own; the top frame stays on our origin.
bool frame_may_load(char const* uri) {
    return on_our_origin(uri) || (uri && (std::strncmp(uri, "about:", 6) == 0 || std::strncmp(uri, "blob:", 5) == 0 ||
                                          std::strncmp(uri, "data:", 5) == 0 || std::strncmp(uri, "http://", 7) == 0 ||
                                          std::strncmp(uri, "https://", 8) == 0));
}

// A top-frame navigation away from our origin is cancelled and handed to the system browser,
// which takes web, mail and phone addresses only. One navigation is reported at several points
// (start, response), so the address is handed over once.
void hand_outside(Window* window, char const* uri) {
    std::string const target = uri ? uri : "";
    // An unset handed_outside is empty, so a null address for a known window also ends here. With
    // no window there is nothing to compare, and each call reaches open_external.
    if (window && window->handed_outside == target) return;
    if (window) window->handed_outside = target;
    auto opened = open_external(target);
    if (opened.is_error()) log::warn(kTarget, "navigation refused: " + opened.error());
}

// The web view asks before every navigation, of the top frame and of embedded frames alike, and
// does not say which frame it is for: a frame's own navigations (links, forms, redirects) stay in
// the frame, within its sandbox; new windows go to the system browser. The top frame is held on
// our origin when its load starts and, at the latest, before a foreign response is shown.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer self) {
    Window* window = static_cast<Shell*>(self)->window_for_view(view);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        char const* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        // FALSE leaves the decision to WebKit's default handling. Responses for embedded frames
        // and subresources pass here whatever their address; only the top frame's document is held
        // to our origin.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || on_our_origin(uri)) return FALSE;
        webkit_policy_decision_ignore(decision);
        hand_outside(window, uri);
        return TRUE;
    }
    // Only navigation and new-window decisions get this far, and both are of this class; the cast
    // would be wrong for a response.
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        hand_outside(nullptr, uri);
        return TRUE;
    }
    if (frame_may_load(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    // A mail or phone link the user follows belongs to the system; nothing else leaves here.
    bool const clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (clicked && uri && (std::strncmp(uri, "mailto:", 7) == 0 || std::strncmp(uri, "tel:", 4) == 0))
        hand_outside(nullptr, uri);
    else
        log::warn(kTarget, "navigation refused: not a web address");
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    Window* window = static_cast<Shell*>(self)->window_for_view(view);
    if (event == WEBKIT_LOAD_STARTED) {
        char const* uri = webkit_web_view_get_uri(view);
        if (!on_our_origin(uri)) {
            // Copied before the load is stopped, because the string behind `uri` belongs to the
            // view and can change with its address.
            std::string const target = uri ? uri : "";
            webkit_web_view_stop_loading(view);
            hand_outside(window, target.c_str());
        }
        return;
    }
    // A new document starts without subscriptions, and its bridge brings a token of its own.
    if (event == WEBKIT_LOAD_COMMITTED && window) {
        // Cleared at commit, not at start: a load that is cancelled before commit leaves the old
        // document in place, and that document still needs its subscriptions and its token.
        window->listeners.clear();
        window->token.clear();
        window->handed_outside.clear();
    }
}

// A cancelled foreign load must not leave the web view's error page in the window.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError*, gpointer) {
    // TRUE tells WebKit that the failure is dealt with, so its error page stays away; a failed
    // load of our own pages returns FALSE and shows it.
    return on_our_origin(uri) ? FALSE : TRUE;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    bool ours = on_our_origin(webkit_web_view_get_uri(view));
    if (ours && (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace

// Must run on the thread that will run the GTK loop, because on_main_thread compares against the
// id stored here. The config is kept by reference and has to outlive the Shell.
Shell::Shell(config::AppConfig const& config, Dispatch dispatch, std::filesystem::path const& data_dir)
    : m_config(config), m_dispatch(std::move(dispatch)) {
    g_main_thread = std::this_thread::get_id();
    char const* automation = g_getenv("LUMETTA_AUTOMATION");
    m_automation = automation && std::strcmp(automation, "1") == 0;

    WebKitWebsiteDataManager* manager = nullptr;
    if (data_dir.empty()) {
        manager = webkit_website_data_manager_new_ephemeral();
    } else {
        auto web_data = data_dir / "webview";
        // Local storage holds what the page keeps; WebKit would create the directory open to all.
        (void)ensure_private_dir(web_data);
        manager = webkit_website_data_manager_new("base-data-directory", web_data.c_str(), "base-cache-directory",
                                                  (web_data / "cache").c_str(), nullptr);
    }
    m_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(m_context, kScheme, serve_scheme, nullptr, nullptr);
    // Every window shows the program's icon, and the tray takes the same default icon.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(m_config.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                               config::kIconSize, config::kIconSize, config::kIconSize * 4, nullptr,
                                               nullptr);
    // The pixbuf points into m_config.icon_rgba and copies nothing, so those bytes must stay in
    // place while GTK uses the icon. A row takes 4 bytes a pixel: a side of 32 would give 128.
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (m_automation) {
        webkit_web_context_set_automation_allowed(m_context, TRUE);
        g_signal_connect(m_context, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                             auto* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, "Lumetta");
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                                                  // The session drives the existing main window
                                                  // instead of a new view. build_window made that view
                                                  // with is-controlled-by-automation set from
                                                  // m_automation, which WebKit requires; without a
                                                  // main window the session gets null.
                                                  auto* w = static_cast<Shell*>(shell)->window("main");
                                                  return w ? w->view : nullptr;
                                              }),
                                              self);
                         }),
                         this);
    }
}

Shell::~Shell() {
    if (m_context) g_object_unref(m_context);
}

// Builds the view, puts it into a GTK window, starts the page load and files the entry under its
// label. The label must be unused, because storing would replace the other entry; create_window
// checks this first. The returned reference is good until the window is destroyed.
Window& Shell::build_window(config::WindowConfig const& config) {
    auto entry = std::make_unique<Window>();
    entry->label = config.label;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The splash page runs no script and may call nothing: it gets no bridge. Both bridge scripts
    // go only into the top frame of documents of our origin.
    if (config.label != "splash") {
        std::string const ours = std::string(kOrigin) + "/*";
        char const* const allow[] = {ours.c_str(), nullptr};
        std::string const host_object = replace_all(lumetta_bridge_js, "@LABEL@", config.label);
        WebKitUserScript* scripts[] = {
            webkit_user_script_new(host_object.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr),
            webkit_user_script_new_for_world(lumetta_bridge_channel_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allow, nullptr),
        };
        for (auto* script : scripts) {
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
        auto* view_data = new ViewData{this, config.label};
        g_signal_connect_data(content, "script-message-with-reply-received::lumetta", G_CALLBACK(on_script_message),
                              view_data, [](gpointer p, GClosure*) { delete static_cast<ViewData*>(p); },
                              GConnectFlags(0));
        // Registered after the signal is connected, so no message can arrive without a receiver.
        // The world name has to match that of the channel script, or the script finds no handler.
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "lumetta", kBridgeWorld);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
                                              content, "is-controlled-by-automation", m_automation, nullptr));
    g_object_unref(content);
    apply_view_settings(webkit_web_view_get_settings(view));
    // The page's own dark background from the first frame: no white flash before it paints.
    GdkRGBA background{0x0a / 255.0, 0x0a / 255.0, 0x0a / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    if (config.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    int width = static_cast<int>(config.width), height = static_cast<int>(config.height);
    if (config.resizable) {
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    } else {
        // GTK shrinks a window that is not resizable to what its content asks for and ignores the
        // default size, so the size is requested on the view.
        gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    }
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        // A missing side counts as 0, which sets no limit: a minimum width of 800 alone gives 800
        // by 0.
        hints.min_width = static_cast<int>(config.min_width.value_or(0));
        hints.min_height = static_cast<int>(config.min_height.value_or(0));
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    // The GTK window carries its own copy of the label, which the destroy handler uses to erase
    // the Window entry. The copy is deleted along with the GTK object.
    auto* label = new std::string(config.label);
    g_object_set_data_full(G_OBJECT(window), "lumetta-label", label,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                         auto* label = static_cast<std::string*>(g_object_get_data(G_OBJECT(w), "lumetta-label"));
                         return static_cast<Shell*>(self)->handle_delete(*label) ? TRUE : FALSE;
                     }),
                     this);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                         auto* label = static_cast<std::string*>(g_object_get_data(G_OBJECT(w), "lumetta-label"));
                         static_cast<Shell*>(self)->on_window_destroyed(*label);
                     }),
                     this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);

    gtk_widget_show(GTK_WIDGET(view));
    entry->window = window;
    entry->view = view;
    std::string uri = std::string(kOrigin) + "/" + config.url;
    webkit_web_view_load_uri(view, uri.c_str());
    // A hidden window still gets its native window now, so showing it later is instant.
    if (config.visible)
        gtk_widget_show(window);
    else
        gtk_widget_realize(window);
    auto& stored = *entry;
    m_windows[config.label] = std::move(entry);
    return stored;
}

void Shell::create_configured_windows() {
    for (auto const& config : m_config.windows)
        if (config.create) build_window(config);
}

void Shell::run() { gtk_main(); }

void Shell::handle_call(Window& window, std::string const& name, Json const& args, Reply reply) {
    // Built-in commands answer only the windows the access rules name; the page's own commands
    // answer every window.
    if (name.rfind("plugin:", 0) == 0 && !access::allowed(name, window.label)) {
        // A long name is quoted by its start only.
        reply(make_error(access::refusal(short_quote(name))));
        return;
    }
    m_dispatch(*this, window, name, args, std::move(reply));
}

// The pointer is good until on_window_destroyed erases the entry, so keep the label, not the
// pointer, across turns of the main loop.
Window* Shell::window(std::string const& label) {
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

Window* Shell::window_for_view(WebKitWebView* view) {
    for (auto& [label, entry] : m_windows)
        if (entry->view == view) return entry.get();
    return nullptr;
}

bool Shell::handle_delete(std::string const& label) {
    if (label == "main" && m_hooks.on_main_close) return m_hooks.on_main_close();
    return false;
}

void Shell::on_window_destroyed(std::string const& label) {
    // Pointers to this Window end here. A hidden window still has its entry, so a main window that
    // the close hook only hid keeps the application running.
    m_windows.erase(label);
    // The last window gone ends the application.
    if (m_windows.empty() && !m_exit_requested) request_exit(std::nullopt);
}

// On the main thread the task has finished when this returns. From another thread it is only
// queued, so the caller cannot count on its effects yet, and whatever it captured by reference
// must stay valid.
void Shell::run_on_main(std::function<void()> task) {
    if (on_main_thread()) {
        task();
        return;
    }
    // Always queued, never run here: a worker that finds the default context free (between two
    // iterations, before the loop runs or after it ended) would otherwise take it and run GTK and
    // WebKit on its own thread.
    auto* boxed = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    // A null context means the default one, which gtk_main runs. It keeps the source alive, so our
    // reference can go; the boxed task is deleted when the source is destroyed.
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

// A worker blocks here until the main loop has run the task, so the loop must be running and the
// caller must hold no lock the main thread could want. On the main thread the task runs directly,
// since waiting there would stop the loop that has to run it.
Result<void> Shell::on_main(std::function<Result<void>()> task) {
    if (on_main_thread()) return task();
    auto promise = std::make_shared<std::promise<Result<void>>>();
    auto future = promise->get_future();
    run_on_main([promise, task = std::move(task)] { promise->set_value(task()); });
    return future.get();
}

bool Shell::has_window(std::string const& label) {
    auto found = on_main([this, label]() -> Result<void> {
        if (!window(label)) return make_error("no window");
        return {};
    });
    return !found.is_error();
}

Result<void> Shell::show_window(std::string const& label) {
    return on_main([this, label]() -> Result<void> {
        // Looked up inside the task, on the main thread, because m_windows has no lock; the same
        // holds for the requests below.
        auto* w = window(label);
        if (!w) return make_error("window not found: " + label);
        gtk_widget_show(w->window);
        return {};
    });
}

Result<void> Shell::hide_window(std::string const& label) {
    return on_main([this, label]() -> Result<void> {
        auto* w = window(label);
        if (!w) return make_error("window not found: " + label);
        gtk_widget_hide(w->window);
        return {};
    });
}

Result<void> Shell::focus_window(std::string const& label) {
    return on_main([this, label]() -> Result<void> {
        auto* w = window(label);
        if (!w) return make_error("window not found: " + label);
        gtk_window_present(GTK_WINDOW(w->window));
        gtk_widget_grab_focus(GTK_WIDGET(w->view));
        return {};
    });
}

// Success means that the close was asked for, not that the window is gone: on_main_close can still
// keep main.
Result<void> Shell::close_window(std::string const& label) {
    return on_main([this, label]() -> Result<void> {
        auto* w = window(label);
        if (!w) return make_error("window not found: " + label);
        // A close request goes through the window's own close handling, like the window manager's.
        gtk_window_close(GTK_WINDOW(w->window));
        return {};
    });
}

Result<void> Shell::create_window(config::WindowConfig const& definition) {
    return on_main([this, definition]() -> Result<void> {
        // The check and the building run in one task on the main thread, so two threads asking for
        // the same label cannot both pass.
        if (window(definition.label)) return make_error("a window labelled " + definition.label + " already exists");
        build_window(definition);
        return {};
    });
}

// Event and payload are captured by copy, as the task may run after the caller has returned. A
// window with two listeners for the event gets two script calls, each with its own handler and id.
void Shell::emit(std::string const& event, Json const& payload) {
    run_on_main([this, event, payload] {
        for (auto& [label, w] : m_windows) {
            for (auto const& listener : w->listeners) {
                if (listener.event != event) continue;
                Json data{{"event", event}, {"id", listener.event_id}, {"payload", payload}};
                // For handler 7, id 3, event tick and payload 5 the call is
                // __fire(7,{"event":"tick","id":3,"payload":5}), with the JSON serving as a script
                // literal. The test in front makes a page without the host object skip it quietly.
                std::string script = "window.__LUMETTA_HOST__&&window.__LUMETTA_HOST__.__fire(" +
                                     std::to_string(listener.handler) + "," +
                                     data.dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
                webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
            }
        }
    });
}

void Shell::request_exit(std::optional<int> code) {
    run_on_main([this, code] {
        if (m_exit_requested) return;
        // Set before the hook runs, so a hook that closes the last window or asks for an exit
        // again does not start a second one; the first code wins.
        m_exit_requested = true;
        if (m_hooks.on_exit_requested) m_hooks.on_exit_requested(code);
        exit_now();
    });
}

void Shell::exit_now() {
    if (m_exited) return;
    m_exited = true;
    if (m_hooks.on_exit) m_hooks.on_exit();
    gtk_main_quit();
}

}  // namespace lumetta::shell
