#include "commands.h"

namespace lumetta {

Result<Json> cmd_local_db_exec(CommandContext&, std::string const&, std::string const&) {
    return not_available_yet("local_db_exec");
}

Result<Json> cmd_local_db_run(CommandContext&, std::string const&, std::string const&, std::string const&) {
    return not_available_yet("local_db_run");
}

Result<Json> cmd_local_db_query(CommandContext&, std::string const&, std::string const&, std::string const&) {
    return not_available_yet("local_db_query");
}

}  // namespace lumetta
