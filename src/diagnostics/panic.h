#pragma once

#include "../lib/paths.h"

#include <string>

namespace lumetta::diagnostics {

// Reports fatal errors (std::terminate, fatal signals, `fatal`) to standard error, the log
// and the journal.
void install_panic_hook();
// Sends standard error to "stderr.log" in the log directory when it is not a terminal.
void redirect_stderr_to_file(EnvReader const& env);
// The panic path: reports `message` and ends the process.
[[noreturn]] void fatal(std::string const& message);

}  // namespace lumetta::diagnostics
