#include "commands.h"

namespace lumetta {

Result<Json> cmd_load_signing_key(CommandContext&, std::string const&) {
    return not_available_yet("load_signing_key");
}

Result<Json> cmd_sign_payload(CommandContext&, std::string const&) {
    return not_available_yet("sign_payload");
}

}  // namespace lumetta
