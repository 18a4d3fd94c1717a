#include "lan_pairing_commands.h"

#include "lan_address.h"

namespace lumetta::lan_pairing {

Result<Json> start_command(LanPairingState& state, AppHandle& app, std::string const& token, Clock now) {
    // The application handle lives as long as the process, so the session may keep it.
    auto events = [&app](std::string const& event, Json const& payload) { app.emit(event, payload); };
    SessionOptions options;
    options.now = std::move(now);
    auto started = TRY(start_session(
        state, token, std::move(events), [] { return find_lan_address(); }, options));
    return std::move(started.info);
}

Json stop_command(LanPairingState& state) {
    stop_session(state);
    return Json(nullptr);
}

}  // namespace lumetta::lan_pairing
