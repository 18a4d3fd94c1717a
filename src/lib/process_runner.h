#pragma once

#include "paths.h"
#include "result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumetta {

// One program run: argv[0] is found on PATH; nothing goes through a shell.
struct ProcessRequest {
    std::vector<std::string> argv;
    std::optional<std::string> input;  // written to standard input, which is then closed
    bool capture_output = false;       // standard output is collected instead of inherited
};

struct ProcessOutcome {
    int exit_code = -1;  // -1 when the program ended by a signal
    std::string output;
};

// Fails only when the program could not be started; a non-zero exit is an outcome.
using ProcessRunner = std::function<Result<ProcessOutcome>(ProcessRequest const&)>;

// The first executable `name` in the directories of env's PATH; a name with a "/" is taken as is.
std::optional<std::filesystem::path> find_program(std::string const& name, EnvReader const& env);

// Runs programs found on env's PATH; the child gets this process's environment and the user's
// file-creation mask.
ProcessRunner spawn_runner(EnvReader env);

// Starts `argv[0]`, found on env's PATH, with the standard streams inherited, and does not wait
// for it; it is reaped when it ends. Fails with the system's reason ("No such file or directory").
Result<void> start_detached(std::vector<std::string> const& argv, EnvReader const& env);

}  // namespace lumetta
