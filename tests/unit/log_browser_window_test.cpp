#include "app/command_table.h"
#include "app/log_browser.h"

#include "shell/shell.h"

#include "../support/fake_app.h"
#include "../support/scratch_dir.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <future>

namespace lumetta {
namespace {

// The real shell on a display: run by tests/e2e/log_browser.sh under Xvfb, skipped elsewhere.
class LogBrowserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("LUMETTA_E2E_INNER")) GTEST_SKIP() << "runs under the end-to-end display";
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
        config = config::build_app_config();
        shell.emplace(config, make_dispatch(state, pool, testing::env_of({{"XDG_DATA_HOME", scratch.path().string()}})),
                      scratch / "data");
        // A hidden main window, so closing the log browser does not end the shell.
        config::WindowConfig main;
        main.label = "main";
        main.url = "index.html";
        main.title = "Lumetta";
        main.width = 400;
        main.height = 300;
        main.visible = false;
        ASSERT_FALSE(shell->create_window(main).is_error());
    }

    // The command's own way: from a pool thread, while this thread runs the GTK loop. An error
    // is reported by the caller's assertion, not thrown out of the test.
    std::string open_from_pool() {
        auto call = std::async(std::launch::async, [this] { return open_log_browser(*shell); });
        while (call.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            g_main_context_iteration(nullptr, FALSE);
        auto answer = call.get();
        if (answer.is_error()) return answer.error();
        return answer.value().is_null() ? "" : "unexpected answer " + answer.value().dump();
    }

    void settle(std::chrono::milliseconds for_how_long) {
        auto until = std::chrono::steady_clock::now() + for_how_long;
        while (std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
    }

    GtkWindow* log_browser() {
        auto* w = shell->window(config::kLogBrowserLabel);
        return w ? GTK_WINDOW(w->window) : nullptr;
    }

    testing::ScratchDir scratch;
    config::AppConfig config;
    HostState state;
    TaskPool pool{2};
    std::optional<shell::Shell> shell;
};

TEST_F(LogBrowserWindow, FocusesTheOpenWindowAndRebuildsAClosedOne) {
    ASSERT_EQ(open_from_pool(), "");
    GtkWindow* first = log_browser();
    ASSERT_TRUE(first);
    EXPECT_STREQ(gtk_window_get_title(first), "Lumetta \xE2\x80\x94 Log Browser");
    EXPECT_TRUE(gtk_window_get_decorated(first));
    settle(std::chrono::milliseconds(300));
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(first)));
    int width = 0, height = 0;
    gtk_window_get_size(first, &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1100, 750));
    // Smaller than the minimum is refused.
    gtk_window_resize(first, 300, 200);
    settle(std::chrono::milliseconds(300));
    gtk_window_get_size(first, &width, &height);
    EXPECT_GE(width, 700);
    EXPECT_GE(height, 450);

    // A second call brings the same window forward.
    ASSERT_EQ(open_from_pool(), "");
    EXPECT_EQ(log_browser(), first);

    ASSERT_FALSE(shell->close_window(config::kLogBrowserLabel).is_error());
    for (int i = 0; i < 200 && log_browser(); ++i) settle(std::chrono::milliseconds(10));
    ASSERT_FALSE(log_browser()) << "the window did not close";

    ASSERT_EQ(open_from_pool(), "");
    GtkWindow* second = log_browser();
    ASSERT_TRUE(second);
    settle(std::chrono::milliseconds(300));
    gtk_window_get_size(second, &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1100, 750));
}

}  // namespace
}  // namespace lumetta
