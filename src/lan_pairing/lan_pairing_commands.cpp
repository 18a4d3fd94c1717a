#include "../lib/commands.h"
#include "lan_address.h"
#include "pairing_session.h"

namespace lumetta {

Result<Json> cmd_lan_pairing_start(CommandContext& ctx, std::string const& token) {
    // The application handle lives as long as the process, so the session may keep it.
    auto events = [&app = ctx.app](std::string const& event, Json const& payload) { app.emit(event, payload); };
    auto started = TRY(lan_pairing::start_session(ctx.state.lan_pairing, token, std::move(events),
                                                  [] { return lan_pairing::find_lan_address(); }));
    return std::move(started.info);
}

Result<Json> cmd_lan_pairing_stop(CommandContext& ctx) {
    lan_pairing::stop_session(ctx.state.lan_pairing);
    return Json(nullptr);
}

}  // namespace lumetta
