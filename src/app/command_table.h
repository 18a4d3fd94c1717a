#pragma once

#include "../lib/app_handle.h"
#include "../lib/json.h"
#include "../lib/paths.h"
#include "../lib/result.h"
#include "../lib/task_pool.h"
#include "../shell/shell.h"
#include "host_state.h"

#include <span>
#include <string>

namespace lumetta {

using shell::Reply;

// What a command body may use besides its decoded arguments.
struct CommandContext {
    HostState& state;
    AppHandle& app;
    TaskPool& pool;
    EnvReader env;
    // The shell and the calling window's label, for the built-in commands; page commands use neither.
    shell::Shell* shell = nullptr;
    std::string window = {};
};

// Sync: runs to completion inside the dispatch, on the main thread. Async: moved to the task pool
// at once and answered when it finishes. Ordered: moved to the task pool at once too, where the
// ordered commands run one at a time in the order they came, so the page's cache statements keep
// their order without holding up the window.
enum class Mode { Sync, Async, Ordered };

// Decodes the arguments (the first key that fails ends the call) and runs the body.
using Body = Result<Json> (*)(CommandContext const& ctx, Json const& args, std::string const& name);

struct Command {
    char const* name;
    Mode mode;
    Body body;
};

// Every command the host answers: the page's commands, then the built-in "plugin:" commands,
// whose access rules are host-config's.
std::span<Command const> command_table();

// Routes one call by its exact name. Returns false when no command has that name (the caller then
// answers "Command {name} not found"). Sync commands reply before this returns; async and ordered
// ones are moved to the task pool at once, with a copy of the context.
bool dispatch_command(std::string const& name, Json const& args, CommandContext const& ctx, Reply const& reply);

// The dispatch function start-up gives the shell: every call it passes on, answered from the table.
shell::Dispatch make_dispatch(HostState& state, TaskPool& pool, EnvReader env);

}  // namespace lumetta
