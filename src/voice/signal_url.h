#pragma once

#include "../lib/result.h"

#include <cstdint>
#include <string>

namespace lumetta::voice {

// The parts of a forwarding unit's address that the signalling socket needs.
struct SignalAddress {
    bool tls = false;
    std::string host;
    std::string port;
    // The target of the upgrade request: path and query.
    std::string target;
};

// Splits "ws://host[:port][/path]" or "wss://..." (http and https name the same) and puts the
// signalling path under its path. Anything else is an error text.
Result<SignalAddress> signal_address(std::string const& unit_url);

// Percent-encodes a query value.
std::string query_escape(std::string const& value);

}  // namespace lumetta::voice
