/*
 * Answers the open_log_browser command through not_available_yet, leaving the context unused.
 */
#include "commands.h"

namespace lumetta {

Result<Json> cmd_open_log_browser(CommandContext&) {
    return not_available_yet("open_log_browser");
}

}  // namespace lumetta
