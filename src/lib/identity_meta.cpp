#include "commands.h"

namespace lumetta {

Result<Json> cmd_identity_meta_get(CommandContext&) {
    return not_available_yet("identity_meta_get");
}

Result<Json> cmd_identity_meta_set(CommandContext&, std::string const&) {
    return not_available_yet("identity_meta_set");
}

Result<Json> cmd_identity_wipe(CommandContext&, std::string const&) {
    return not_available_yet("identity_wipe");
}

}  // namespace lumetta
