#pragma once

#include "pairing_limits.h"

#include <boost/asio/ip/tcp.hpp>

#include <functional>
#include <string>

namespace lumetta::lan_pairing {

// The compact JSON text of a payload, handed over as soon as the peer has been answered.
using Deliver = std::function<void(std::string payload)>;

// Runs the pairing protocol on one accepted connection, bounded by the session's limits,
// and closes it. Every failure only ends this connection.
void serve_connection(boost::asio::ip::tcp::socket socket, SessionShared const& session, Deliver const& deliver);

// Strict parse of a peer's message: null when it is not JSON or nests deeper than 128 levels,
// which the compact writer could not walk safely.
Json parse_message(std::string const& text);

}  // namespace lumetta::lan_pairing
