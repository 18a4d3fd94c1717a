#include "../lib/commands.h"

namespace lumetta {

Result<Json> cmd_set_close_to_tray(CommandContext&, bool) {
    return not_available_yet("set_close_to_tray");
}

}  // namespace lumetta
