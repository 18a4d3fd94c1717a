#include "commands.h"

namespace lumetta {

Result<Json> cmd_check_for_update(CommandContext&) {
    return not_available_yet("check_for_update");
}

Result<Json> cmd_install_update(CommandContext&) {
    return not_available_yet("install_update");
}

}  // namespace lumetta
