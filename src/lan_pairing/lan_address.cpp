/*
 * Finds the IPv4 address this machine uses on its local network. outgoing_address connects a UDP
 * socket and reads back the local end the system chose; find_lan_address accepts it only if
 * is_lan_address does.
 */
#include "lan_address.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace lumetta::lan_pairing {

namespace net = boost::asio;

bool is_lan_address(net::ip::address const& address) {
    if (!address.is_v4()) return false;
    auto const bits = address.to_v4().to_uint();
    auto in = [bits](std::uint32_t network, int prefix) {
        std::uint32_t const mask = ~std::uint32_t{0} << (32 - prefix);
        return (bits & mask) == network;
    };
    if (bits == 0 || in(0x7f000000, 8)) return false;
    return in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || in(0xa9fe0000, 16);
}

Result<net::ip::address> outgoing_address(std::string const& target) {
    boost::system::error_code ec;
    auto const remote = net::ip::make_address_v4(target, ec);
    if (ec) return make_error(ec.message());
    net::io_context io;
    net::ip::udp::socket socket(io);
    socket.open(net::ip::udp::v4(), ec);
    // Each step runs only if the previous one succeeded, so `ec` keeps the first error.
    if (!ec) socket.bind({net::ip::address_v4::any(), 0}, ec);
    if (!ec) socket.connect({remote, 80}, ec);
    if (ec) return make_error(ec.message());
    auto const local = socket.local_endpoint(ec);
    if (ec) return make_error(ec.message());
    return local.address();
}

Result<net::ip::address_v4> find_lan_address(std::string const& target) {
    auto address = outgoing_address(target);
    if (address.is_error() || !is_lan_address(address.value())) return make_error("No local network connection found");
    return address.value().to_v4();
}

}  // namespace lumetta::lan_pairing
