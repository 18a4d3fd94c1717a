/*
 * Wraps a blocking WebSocket stream over TCP so that a test can play a pairing step by step. Calls
 * hand back an error code instead of throwing, so refusals can be checked as values. The order is
 * connect, handshake, then send and read; open does the first two, and stopping after connect
 * leaves a peer that never upgrades.
 */
#pragma once

// The other device of a pairing, on loopback: a plain WebSocket client.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdint>
#include <string>

namespace lumetta::pairing_test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

// When ec is set, text may be empty or partial and is_text says nothing about a message.
struct Reply {
    error_code ec;
    std::string text;
    bool is_text = false;
};

class PairingClient {
public:
    // TCP only, no handshake.
    error_code connect(std::uint16_t port) {
        error_code ec;
        m_ws.next_layer().connect({net::ip::make_address_v4("127.0.0.1"), port}, ec);
        return ec;
    }
    error_code handshake() {
        error_code ec;
        m_ws.handshake("127.0.0.1", "/pair", ec);
        return ec;
    }
    error_code open(std::uint16_t port) {
        // An error code converts to true when it holds an error, so a failed connect skips the
        // handshake.
        if (auto ec = connect(port)) return ec;
        return handshake();
    }
    error_code send_text(std::string const& text) {
        error_code ec;
        m_ws.text(true);
        m_ws.write(net::buffer(text), ec);
        return ec;
    }
    error_code send_binary(std::string const& bytes) {
        error_code ec;
        m_ws.binary(true);
        m_ws.write(net::buffer(bytes), ec);
        return ec;
    }
    // The token goes into the JSON unescaped; a quote or backslash in it changes the message.
    error_code pair(std::string const& token) { return send_text(R"({"type":"PAIR","token":")" + token + R"("})"); }
    Reply read() {
        Reply reply;
        beast::flat_buffer buffer;
        m_ws.read(buffer, reply.ec);
        reply.is_text = m_ws.got_text();
        reply.text = beast::buffers_to_string(buffer.data());
        return reply;
    }
    websocket::stream<tcp::socket>& ws() { return m_ws; }
    tcp::socket& socket() { return m_ws.next_layer(); }

private:
    net::io_context m_io;
    // Built from m_io, so it must be declared after it.
    websocket::stream<tcp::socket> m_ws{m_io};
};

}  // namespace lumetta::pairing_test
