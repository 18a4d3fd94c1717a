#pragma once

#include "lib/commands.h"

#include <optional>
#include <string>

namespace lumetta::testing {

// Only what the synchronous identity commands need of the shell: nothing.
class NullApp : public AppHandle {
public:
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const&) override { return false; }
    Result<void> show_window(std::string const&) override { return {}; }
    Result<void> hide_window(std::string const&) override { return {}; }
    Result<void> focus_window(std::string const&) override { return {}; }
    Result<void> close_window(std::string const&) override { return {}; }
    Result<void> create_window(WindowSpec const&) override { return {}; }
    void emit(std::string const&, Json const&) override {}
    void request_exit(std::optional<int>) override {}
};

// A host with its own state, calling synchronous commands through the dispatcher.
struct CommandHarness {
    HostState state;
    NullApp app;
    TaskPool pool{1};
    CommandContext ctx;

    explicit CommandHarness(EnvReader env = [](char const*) -> std::optional<std::string> { return std::nullopt; })
        : ctx{state, app, pool, std::move(env)} {}

    Result<Json> call(std::string const& name, Json const& args) {
        std::optional<Result<Json>> answer;
        if (!dispatch_command(name, args, ctx, [&](Result<Json> r) { answer.emplace(std::move(r)); }))
            return make_error("no command " + name);
        if (!answer) return make_error("no synchronous answer from " + name);
        return std::move(*answer);
    }
};

}  // namespace lumetta::testing
