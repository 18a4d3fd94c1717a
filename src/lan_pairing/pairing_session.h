#pragma once

#include "../lib/result.h"
#include "pairing_limits.h"

#include <boost/asio/ip/address_v4.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

namespace lumetta::lan_pairing {

// The one pairing session of the host, when one runs.
struct LanPairingState {
    std::mutex mutex;
    // The stop flag of the running pairing session.
    std::shared_ptr<std::atomic<bool>> stop;
};

using AddressFinder = std::function<Result<boost::asio::ip::address_v4>()>;

struct SessionOptions {
    Limits limits;
    Clock now = [] { return std::chrono::steady_clock::now(); };
};

struct StartedSession {
    // {"host": dotted address, "port": listening port}
    Json info;
    // Ready once every connection has ended and the listener is closed.
    std::shared_future<void> ended;
};

// Opens a listener on the LAN address, stops the previous session and serves this one on its
// own thread for at most the session limit. The first payload reaches `events` as
// "lan-pairing-payload"; otherwise "lan-pairing-expired", or nothing once stopped.
Result<StartedSession> start_session(LanPairingState& state, std::string const& token, EventSink events,
                                     AddressFinder const& find_address, SessionOptions options = {});

// Stops the running session, if any; it sends no further event.
void stop_session(LanPairingState& state);

}  // namespace lumetta::lan_pairing
