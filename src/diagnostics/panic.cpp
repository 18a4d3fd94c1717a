#include "panic.h"

#include "../lib/log.h"

#include <cstdio>
#include <cstdlib>

namespace lumetta::diagnostics {

// FIXME: the full panic hook and the standard-error log are not built yet.
void install_panic_hook() {}
void redirect_stderr_to_file(EnvReader const&) {}

void fatal(std::string const& message) {
    log::error("app_lib", message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

}  // namespace lumetta::diagnostics
