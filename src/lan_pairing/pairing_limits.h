#pragma once

#include "../lib/json.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumetta::lan_pairing {

using Clock = std::function<std::chrono::steady_clock::time_point()>;
using EventSink = std::function<void(std::string const& event, Json const& payload)>;

// The bounds of one pairing session; tests shorten them.
struct Limits {
    std::chrono::milliseconds session{120'000};
    std::chrono::milliseconds accept_poll{50};
    // Time for the handshake and the PAIR message together.
    std::chrono::milliseconds first_read{5'000};
    // Time for the PAYLOAD message.
    std::chrono::milliseconds payload_read{20'000};
    // A connection is cut this long after it was accepted, whatever it is doing.
    std::chrono::milliseconds watchdog{25'000};
    std::chrono::milliseconds watchdog_poll{50};
    int max_connections = 32;
    std::size_t max_message = 65'536;
    std::size_t write_buffer = 131'072;
};

// What every connection of a session shares with its server thread.
struct SessionShared {
    std::string token;
    std::shared_ptr<std::atomic<bool>> stop;
    EventSink events;
    Limits limits;
    Clock now;

    // A stopped session sends nothing more to the page.
    void emit(std::string const& event, Json const& payload) const {
        if (!stop->load()) events(event, payload);
    }
};

}  // namespace lumetta::lan_pairing
