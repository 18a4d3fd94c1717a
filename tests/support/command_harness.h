/*
 * Runs a command by name against a private host state and turns the dispatcher's callback into a
 * plain return value. An unknown name and a missing answer both come back as errors.
 */
#pragma once

#include "fake_app.h"
#include "app/command_table.h"

#include <optional>
#include <string>

namespace lumetta::testing {

// A host with its own state, calling synchronous commands through the dispatcher.
struct CommandHarness {
    HostState state;
    FakeApp app;
    TaskPool pool{1};
    // Declared last because it is built from the three members above.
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
