#include "commands.h"

namespace lumetta {

Result<Json> cmd_load_encryption_key(CommandContext&, std::string const&) {
    return not_available_yet("load_encryption_key");
}

Result<Json> cmd_encrypt_dm(CommandContext&, std::string const&, std::string const&) {
    return not_available_yet("encrypt_dm");
}

Result<Json> cmd_decrypt_dm(CommandContext&, std::string const&, std::string const&) {
    return not_available_yet("decrypt_dm");
}

}  // namespace lumetta
