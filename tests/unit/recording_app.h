/*
 * Stands behind the AppHandle interface so host code can run without a shell: window requests and
 * emitted events become text lines in one list, exit codes go to another. A test presets the
 * window labels, runs the code, then compares the lists.
 */
#pragma once

#include "lib/app_handle.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lumetta::testing_support {

// An application handle that records what host code asks of the shell.
class RecordingApp : public AppHandle {
public:
    std::set<std::string> windows{"main"};
    std::vector<std::string> calls;
    std::vector<std::optional<int>> exits;

    // Runs the task at once on the calling thread, so whatever it asks for is recorded before this
    // returns.
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const& label) override { return windows.count(label) > 0; }
    Result<void> show_window(std::string const& label) override { return record("show " + label); }
    Result<void> hide_window(std::string const& label) override { return record("hide " + label); }
    Result<void> focus_window(std::string const& label) override { return record("focus " + label); }
    // Leaves `windows` as it was, like the other requests; only the test changes it.
    Result<void> close_window(std::string const& label) override { return record("close " + label); }
    Result<void> create_window(config::WindowConfig const& definition) override { return record("create " + definition.label); }
    void emit(std::string const& event, Json const&) override { (void)record("emit " + event); }
    void request_exit(std::optional<int> code) override {
        // Guards the appends only; tests read the vectors without it, so no thread may still be
        // recording then.
        std::lock_guard lock(m_mutex);
        exits.push_back(code);
    }

private:
    Result<void> record(std::string call) {
        std::lock_guard lock(m_mutex);
        calls.push_back(std::move(call));
        return {};
    }
    std::mutex m_mutex;
};

}  // namespace lumetta::testing_support
