#pragma once

#include <source_location>
#include <string>

namespace lumetta {

// The ground's way to stop on a broken invariant. The panic path registers itself here at
// start-up, so the report reaches the log and the journal; before that (and in tests that do
// not install it) the message goes to standard error and the process aborts.
[[noreturn]] void fatal(std::string const& message, std::source_location where = std::source_location::current());

using FatalHandler = void (*)(std::string const& message, std::source_location where);
void set_fatal_handler(FatalHandler handler);

}  // namespace lumetta
