/*
 * Tests open_log_browser against a fake app whose main-thread tasks run on a real second thread.
 * Calls come from the test thread or from async workers, and the tasks they post pass through a
 * locked queue to the loop, which runs them one at a time. Window overrides can return a set error
 * or hand on to the fake, whose created and requests lists the tests then check.
 */
#include "app/log_browser.h"

#include "../support/fake_app.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

namespace lumetta {
namespace {

// The shell's part: main-thread tasks run on one thread of their own, in order.
class MainLoopApp : public testing::FakeApp {
public:
    MainLoopApp() : m_loop([this] { loop(); }) {}
    ~MainLoopApp() override {
        {
            // Setting the flag under the lock keeps the loop from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard lock(m_queue_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_loop.join();
    }

    void run_on_main(std::function<void()> task) override {
        if (drop_tasks) return;
        {
            std::lock_guard lock(m_queue_mutex);
            m_queue.push_back(std::move(task));
        }
        m_wake.notify_one();
    }
    Result<void> focus_window(std::string const& label) override {
        note_thread();
        // Returns before the base class runs, so an injected failure leaves no trace in its
        // records.
        if (focus_error) return make_error(*focus_error);
        return FakeApp::focus_window(label);
    }
    Result<void> create_window(config::WindowConfig const& definition) override {
        note_thread();
        if (create_error) return make_error(*create_error);
        return FakeApp::create_window(definition);
    }

    // Plain fields, so tests set them only while no call is in flight.
    std::optional<std::string> focus_error, create_error;
    std::atomic<bool> drop_tasks{false};
    std::atomic<bool> off_main{false};

private:
    // Only records the breach; a test has to check off_main afterwards.
    void note_thread() {
        if (std::this_thread::get_id() != m_loop.get_id()) off_main = true;
    }
    void loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_queue_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                // Stop alone does not end the loop: tasks still queued are run first, then the
                // thread can be joined.
                if (m_queue.empty()) return;
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Runs with the mutex released, so a task may itself call run_on_main without
            // deadlock.
            task();
        }
    }

    std::mutex m_queue_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stop = false;
    // Declared last because the thread starts at once and uses the mutex, condition, queue and
    // flag above.
    std::thread m_loop;
};

TEST(LogBrowser, CreatesTheWindowThenFocusesIt) {
    MainLoopApp app;
    EXPECT_EQ(open_log_browser(app).value(), nullptr);
    ASSERT_EQ(app.created.size(), 1u);
    config::WindowConfig const& definition = app.created[0];
    EXPECT_EQ(definition.label, "logbrowser");
    EXPECT_EQ(definition.url, "index.html");
    EXPECT_EQ(definition.title, "Lumetta \xE2\x80\x94 Log Browser");
    // Counts bytes, not characters: 7 + 1 + 3 for the dash + 1 + 11 = 23.
    EXPECT_EQ(definition.title.size(), 23u);
    EXPECT_EQ(std::make_pair(definition.width, definition.height), std::make_pair(1100.0, 750.0));
    EXPECT_EQ(definition.min_width, 700.0);
    EXPECT_EQ(definition.min_height, 450.0);
    EXPECT_TRUE(definition.decorations);
    EXPECT_TRUE(definition.visible);

    EXPECT_EQ(open_log_browser(app).value(), nullptr);
    EXPECT_EQ(app.created.size(), 1u);
    EXPECT_EQ(app.requests, (std::vector<std::string>{"focus logbrowser"}));

    // Closed by the user: the next call builds a fresh one.
    ASSERT_FALSE(app.close_window("logbrowser").is_error());
    EXPECT_EQ(open_log_browser(app).value(), nullptr);
    EXPECT_EQ(app.created.size(), 2u);
    EXPECT_FALSE(app.off_main);
}

TEST(LogBrowser, CallsCloseTogetherMakeOneWindow) {
    MainLoopApp app;
    std::vector<std::future<Result<Json>>> calls;
    for (int i = 0; i < 8; ++i) calls.push_back(std::async(std::launch::async, [&] { return open_log_browser(app); }));
    for (auto& call : calls) EXPECT_EQ(call.get().value(), nullptr);
    EXPECT_EQ(app.created.size(), 1u);
    // Of eight calls, one creates the window and the other seven focus it.
    EXPECT_EQ(app.requests.size(), 7u);
}

TEST(LogBrowser, FailuresAnswerTheirOwnText) {
    MainLoopApp app;
    app.create_error = "could not build the window";
    EXPECT_EQ(open_log_browser(app).error(), "could not build the window");
    app.create_error.reset();
    ASSERT_FALSE(open_log_browser(app).is_error());
    app.focus_error = "the window is gone";
    EXPECT_EQ(open_log_browser(app).error(), "the window is gone");
    // The failed first attempt is not counted, and the focus error did not lead to a second
    // window.
    EXPECT_EQ(app.created.size(), 1u);
}

TEST(LogBrowser, AMainThreadThatNeverRunsTheTaskDoesNotHangTheCaller) {
    MainLoopApp app;
    app.drop_tasks = true;
    EXPECT_EQ(open_log_browser(app, std::chrono::milliseconds(50)).error(),
              "the main thread did not answer the window request in time");
    EXPECT_TRUE(app.created.empty());
}

}  // namespace
}  // namespace lumetta
