#pragma once

#include "../journal/journal.h"
#include "../lib/paths.h"

#include <source_location>
#include <string>

namespace lumetta::diagnostics {

// Reports fatal errors (std::terminate, fatal signals, `fatal`, the ground's `lumetta::fatal`) to
// standard error, the log and `journal` once it runs, then hands them to whatever handled them
// before. The journal state must live until the process ends.
void install_panic_hook(journal::JournalState const* journal = nullptr);
// Sends standard error to "stderr.log" in the log directory when it is not a terminal.
void redirect_stderr_to_file(EnvReader const& env);
// The panic path: reports `message` and ends the process.
[[noreturn]] void fatal(std::string const& message, std::source_location where = std::source_location::current());

}  // namespace lumetta::diagnostics
