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

// Spawns with posix_spawn, looking programs up on env's PATH; the child gets this process's environment.
ProcessRunner spawn_runner(EnvReader env);

}  // namespace lumetta
