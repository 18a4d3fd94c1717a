#pragma once

#include "signal_transport.h"

#include <boost/asio/io_context.hpp>

namespace lumetta::voice {

// WebSocket signalling over Boost.Beast on the given context: plain for ws://, TLS with the
// system's certificate store and host name checks for wss://.
std::unique_ptr<SignalTransport> make_signal_socket(boost::asio::io_context& io);

}  // namespace lumetta::voice
