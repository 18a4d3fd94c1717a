#include "../lib/commands.h"

namespace lumetta {

Result<Json> cmd_lan_pairing_start(CommandContext&, std::string const&) {
    return not_available_yet("lan_pairing_start");
}

Result<Json> cmd_lan_pairing_stop(CommandContext&) {
    return not_available_yet("lan_pairing_stop");
}

}  // namespace lumetta
