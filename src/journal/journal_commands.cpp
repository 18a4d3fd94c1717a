#include "../lib/commands.h"

namespace lumetta {

Result<Json> cmd_journal_append(CommandContext&, Json const&) {
    return not_available_yet("journal_append");
}

Result<Json> cmd_journal_status(CommandContext&) {
    return not_available_yet("journal_status");
}

Result<Json> cmd_journal_open_dir(CommandContext&) {
    return not_available_yet("journal_open_dir");
}

}  // namespace lumetta
