#pragma once

#include "../lib/result.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/address_v4.hpp>

#include <string>

namespace lumetta::lan_pairing {

// Any routable public IPv4 address serves: connecting a UDP socket sends nothing, it only
// makes the system pick the outgoing interface.
inline constexpr char const* kDefaultProbeTarget = "1.1.1.1";

// True for a private IPv4 address another device on the same network can reach:
// 10/8, 172.16/12, 192.168/16 and link-local 169.254/16. IPv6 never qualifies.
bool is_lan_address(boost::asio::ip::address const& address);

// The local address the system would send from towards `target` (port 80).
Result<boost::asio::ip::address> outgoing_address(std::string const& target);

// The outgoing address when it is a LAN address, else "No local network connection found".
Result<boost::asio::ip::address_v4> find_lan_address(std::string const& target = kDefaultProbeTarget);

}  // namespace lumetta::lan_pairing
