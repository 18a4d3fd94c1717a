#include "../lib/commands.h"

namespace lumetta {

Result<Json> cmd_detect_activity(CommandContext&, Json const&) {
    return not_available_yet("detect_activity");
}

}  // namespace lumetta
