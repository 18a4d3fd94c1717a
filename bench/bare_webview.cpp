// Baselines for the host benchmarks: a GTK window with a bare web view, no host behind it.
//   bench_bare_webview           loads an empty page; prints "windows created" once the window
//                                exists and "dom <ms>" and "paint <ms>" (wall-clock milliseconds
//                                since the epoch) at its DOMContentLoaded and first frame
//   bench_bare_webview --size 1200x800   the same at that window size; also prints "times <load
//                                commit to DOMContentLoaded> <load commit to first contentful paint>"
//                                in page milliseconds, from the page's navigation and paint timing
//   bench_bare_webview --echo    loads a page that times round trips to a script-message handler
//                                that only echoes, in the batches the bridge benchmark uses, and
//                                prints "echo <per-call ms of each batch, comma-separated>"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// The one letter gives the page a contentful paint to time.
constexpr char const* kStartPage = R"(<!doctype html><title>x</title><script>
  document.addEventListener("DOMContentLoaded", () => {
    const at = (t) => Math.round(performance.timeOrigin + t);
    const report = window.webkit.messageHandlers.echo;
    report.postMessage("dom " + at(performance.now()));
    requestAnimationFrame(() => requestAnimationFrame(() => report.postMessage("paint " + at(performance.now()))));
  });
  // A page loaded from a string may have no navigation entry; its clock starts at the commit then.
  addEventListener("load", () => {
    const report = window.webkit.messageHandlers.echo;
    const nav = performance.getEntriesByType("navigation")[0];
    const commit = nav ? nav.responseStart : 0;
    const dom = nav ? nav.domContentLoadedEventEnd : domAt;
    const times = (n) => {
      const paint = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
      if (!paint && n > 0) return setTimeout(() => times(n - 1), 20);
      report.postMessage("times " + (dom - commit) + " " + (paint ? paint.startTime - commit : -1));
    };
    times(100);
  });
  let domAt = 0;
  document.addEventListener("DOMContentLoaded", () => (domAt = performance.now()));
</script><p>x</p>)";

constexpr char const* kEchoPage = R"(<!doctype html><title>x</title><script>
  (async () => {
    const echo = window.webkit.messageHandlers.echo;
    const perCall = [];
    for (let batch = 0; batch < BATCHES; batch++) {
      const t = performance.now();
      for (let i = 0; i < 100; i++) await echo.postMessage("x");
      perCall.push((performance.now() - t) / 100);
    }
    echo.postMessage("echo " + perCall.join(","));
  })();
</script>)";

bool g_echo_mode = false;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    char* text = jsc_value_to_string(value);
    bool const report = std::strcmp(text, "x") != 0;
    if (report) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    if (report && g_echo_mode) gtk_main_quit();
    g_free(text);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    g_echo_mode = argc > 1 && std::strcmp(argv[1], "--echo") == 0;
    int width = 420;
    int height = 260;
    if (argc > 2 && std::strcmp(argv[1], "--size") == 0 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    std::printf("windows created\n");
    std::fflush(stdout);
    if (g_echo_mode) {
        char const* batches = argc > 2 ? argv[2] : "20";
        gchar** pieces = g_strsplit(kEchoPage, "BATCHES", -1);
        gchar* page = g_strjoinv(batches, pieces);
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "http://localhost/");
        g_free(page);
        g_strfreev(pieces);
    } else {
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kStartPage, "http://localhost/");
    }
    gtk_main();
    return 0;
}
