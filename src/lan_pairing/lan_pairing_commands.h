#pragma once

#include "../lib/app_handle.h"
#include "../lib/json.h"
#include "../lib/result.h"
#include "pairing_session.h"

#include <string>

namespace lumetta::lan_pairing {

// "lan_pairing_start": a session on the probed LAN address whose events go to every page; `now`
// is the clock of its time limit.
Result<Json> start_command(LanPairingState& state, AppHandle& app, std::string const& token, Clock now);
// "lan_pairing_stop": never an error.
Json stop_command(LanPairingState& state);

}  // namespace lumetta::lan_pairing
