#include "commands.h"

namespace lumetta {

Result<Json> cmd_keychain_get(CommandContext&, std::string const&) {
    return not_available_yet("keychain_get");
}

Result<Json> cmd_keychain_set(CommandContext&, std::string const&, std::string const&) {
    return not_available_yet("keychain_set");
}

}  // namespace lumetta
