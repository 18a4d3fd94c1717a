/*
 * Replaces the shell with one that only keeps records, so a test can call host code and then look
 * at what it asked for. Creating and closing windows changes the set that has_window consults,
 * while show, hide and focus just add a line to the requests. One mutex guards all of these
 * records.
 */
#pragma once

#include "lib/app_handle.h"

#include <mutex>
#include <set>
#include <vector>

namespace lumetta::testing {

// Stands in for the desktop shell: records requests and events, runs main-thread tasks inline.
class FakeApp : public AppHandle {
public:
    // The task has finished when this returns. The mutex is not held meanwhile, so the task may
    // call back into this object.
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const& label) override {
        std::lock_guard lock(mutex);
        return windows.count(label) > 0;
    }
    Result<void> show_window(std::string const& label) override { return note("show " + label); }
    Result<void> hide_window(std::string const& label) override { return note("hide " + label); }
    Result<void> focus_window(std::string const& label) override { return note("focus " + label); }
    // Closing a label that was not open still succeeds and is still recorded.
    Result<void> close_window(std::string const& label) override {
        std::lock_guard lock(mutex);
        windows.erase(label);
        requests.push_back("close " + label);
        return {};
    }
    Result<void> create_window(config::WindowConfig const& definition) override {
        std::lock_guard lock(mutex);
        windows.insert(definition.label);
        created.push_back(definition);
        return {};
    }
    void emit(std::string const& event, Json const& payload) override {
        std::lock_guard lock(mutex);
        events.emplace_back(event, payload);
    }
    void request_exit(std::optional<int> code) override {
        std::lock_guard lock(mutex);
        exit_codes.push_back(code);
    }

    // Not recursive: a test that locks it to read the records must not call the methods above
    // while holding it.
    std::mutex mutex;
    std::set<std::string> windows;
    std::vector<std::string> requests;
    std::vector<config::WindowConfig> created;
    std::vector<std::pair<std::string, Json>> events;
    // An empty entry is an exit request that gave no code.
    std::vector<std::optional<int>> exit_codes;

private:
    Result<void> note(std::string request) {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(request));
        return {};
    }
};

}  // namespace lumetta::testing
