/*
 * Carries signalling messages over a single WebSocket, plain or inside TLS. The outer socket class
 * picks the stream type from the parsed address and passes calls on to a shared connection, which
 * its pending operations keep alive. Opening goes through resolve, connect, the TLS handshake
 * where wanted, and the upgrade; after that a read loop and a queue-fed writer run independently.
 * The first failure or a close() marks the connection finished, and later completions then report
 * nothing. Its state has no lock, so calls must come from the thread that runs the io_context.
 */
#include "signal_socket.h"

#include "signal_url.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <deque>
#include <type_traits>

namespace lumetta::voice {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

// Set once, after the name has resolved, so the TCP connect and the TLS handshake share these ten
// seconds.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

using PlainStream = ws::stream<beast::tcp_stream>;
using TlsStream = ws::stream<beast::ssl_stream<beast::tcp_stream>>;

// The state of one connection, alive while an operation holds it.
template <typename Stream>
struct Connection : std::enable_shared_from_this<Connection<Stream>> {
    net::io_context& io;
    tcp::resolver resolver;
    // Must stay declared before the stream: members are initialised in this order, and the TLS
    // stream is built from this context.
    std::unique_ptr<net::ssl::context> tls;
    Stream stream;
    SignalAddress address;
    SignalTransport::Handlers handlers;
    // Holds the message being read; read() empties it before the next one.
    beast::flat_buffer buffer;
    ws::response_type response;
    // The front message is the one being written and stays here until its write completes, because
    // the write refers to its bytes without copying them.
    std::deque<std::string> outbox;
    // True from a successful upgrade until failure or close(); before that, send() only queues.
    bool open = false;
    // Once set, the opened, message and closed handlers are not called again.
    bool finished = false;
    // Set by close() alone; it tells flush() to end the WebSocket once the outbox is empty.
    bool closing = false;

    static std::unique_ptr<net::ssl::context> make_tls() {
        auto context = std::make_unique<net::ssl::context>(net::ssl::context::tls_client);
        context->set_default_verify_paths();
        context->set_verify_mode(net::ssl::verify_peer);
        return context;
    }

    Connection(net::io_context& io_, SignalAddress address_, SignalTransport::Handlers handlers_)
        : io(io_),
          resolver(io_),
          tls(std::is_same_v<Stream, TlsStream> ? make_tls() : nullptr),
          stream(make_stream(io_, tls.get())),
          address(std::move(address_)),
          handlers(std::move(handlers_)) {}

    // The two streams have different constructors, so the choice must be made at compile time. For
    // TLS the context is non-null, as make_tls() ran just before.
    static Stream make_stream(net::io_context& io, net::ssl::context* tls) {
        if constexpr (std::is_same_v<Stream, TlsStream>)
            return Stream(io, *tls);
        else
            return Stream(io);
    }

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream); }

    // Reports the end at most once. The flags change before the handler runs, so a send() made
    // from inside it is dropped and a close() finds nothing left to shut down politely.
    void fail(std::string reason) {
        if (finished) return;
        finished = true;
        open = false;
        if (handlers.closed) handlers.closed(std::move(reason));
    }

    // Each step's handler holds a shared pointer to the connection, and checks for finished first
    // because close() may have come while the step was pending.
    void start() {
        auto self = this->shared_from_this();
        resolver.async_resolve(address.host, address.port, [self](error_code ec, tcp::resolver::results_type results) {
            if (self->finished) return;
            if (ec) return self->fail("cannot resolve " + self->address.host + ": " + ec.message());
            self->lowest().expires_after(kConnectTimeout);
            self->lowest().async_connect(results, [self](error_code ec, tcp::endpoint const&) {
                if (self->finished) return;
                if (ec) return self->fail("cannot connect: " + ec.message());
                self->secure();
            });
        });
    }

    void secure() {
        auto self = this->shared_from_this();
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            auto& ssl = stream.next_layer();
            // The host name goes into the handshake so that a server with several names can pick
            // the matching certificate; it must be set before the handshake starts.
            if (!SSL_set_tlsext_host_name(ssl.native_handle(), address.host.c_str()))
                return fail("cannot name the host for TLS");
            // Verifying the chain alone would accept a valid certificate issued for some other
            // host; this callback ties it to the address.
            ssl.set_verify_callback(net::ssl::host_name_verification(address.host));
            ssl.async_handshake(net::ssl::stream_base::client, [self](error_code ec) {
                if (self->finished) return;
                if (ec) return self->fail("TLS handshake failed: " + ec.message());
                self->upgrade();
            });
        } else {
            upgrade();
        }
    }

    void upgrade() {
        auto self = this->shared_from_this();
        // The connect deadline would otherwise cut the running connection; from here the WebSocket
        // layer's own timeouts apply.
        lowest().expires_never();
        stream.set_option(ws::stream_base::timeout::suggested(beast::role_type::client));
        stream.binary(true);
        std::string host = address.host;
        // The Host header names the port only when it is not the scheme's default: a TLS address
        // with port 7880 gives "host:7880", with 443 just "host".
        if (address.port != (std::is_same_v<Stream, TlsStream> ? "443" : "80")) host += ":" + address.port;
        stream.async_handshake(response, host, address.target, [self](error_code ec) {
            if (self->finished) return;
            // The server answered with something other than an upgrade, so its status is the
            // useful reason, such as "HTTP 503".
            if (ec == ws::error::upgrade_declined)
                return self->fail("HTTP " + std::to_string(self->response.result_int()));
            if (ec) return self->fail("signalling handshake failed: " + ec.message());
            self->open = true;
            if (self->handlers.opened) self->handlers.opened();
            self->read();
            self->flush();
        });
    }

    void read() {
        auto self = this->shared_from_this();
        stream.async_read(buffer, [self](error_code ec, std::size_t) {
            if (self->finished) return;
            if (ec == ws::error::closed) return self->fail("closed by the unit");
            if (ec) return self->fail(ec.message());
            std::string bytes = beast::buffers_to_string(self->buffer.data());
            // Without this the next read would append to the old bytes and deliver both messages
            // as one.
            self->buffer.consume(self->buffer.size());
            if (self->handlers.message) self->handlers.message(std::move(bytes));
            // The message handler may have closed the connection, which must end the loop.
            if (!self->finished) self->read();
        });
    }

    void send(std::string bytes) {
        if (finished) return;
        outbox.push_back(std::move(bytes));
        // With an earlier message still queued, that message's write handler goes on to this one.
        if (open && outbox.size() == 1) flush();
    }

    void flush() {
        if (outbox.empty()) {
            if (closing) shut();
            return;
        }
        auto self = this->shared_from_this();
        stream.async_write(net::buffer(outbox.front()), [self](error_code ec, std::size_t) {
            if (ec) {
                // After close() nobody is to be told of a failed write, so the socket is just cut.
                if (self->closing) return self->drop();
                return self->fail(ec.message());
            }
            self->outbox.pop_front();
            self->flush();
        });
    }

    // What was sent before close() still goes out (the leave request), then the socket closes.
    void close() {
        // A connection that is not open cannot do a closing handshake, so its socket is cut, which
        // also aborts a pending connect. An open one with queued messages is left to flush(),
        // which calls shut() after the last.
        if (closing) return;
        bool const was_open = open;
        finished = true;
        closing = true;
        open = false;
        resolver.cancel();
        if (!was_open) return drop();
        if (outbox.empty()) shut();
    }

    void shut() {
        auto self = this->shared_from_this();
        // The socket is dropped whether or not the closing handshake succeeded.
        stream.async_close(ws::close_code::normal, [self](error_code) { self->drop(); });
    }

    void drop() {
        error_code ignored;
        lowest().socket().close(ignored);
    }
};

class BeastSignalSocket final : public SignalTransport {
public:
    explicit BeastSignalSocket(net::io_context& io) : m_io(io) {}
    ~BeastSignalSocket() override { BeastSignalSocket::close(); }

    void open(std::string const& unit_url, std::string const& query, Handlers handlers) override {
        auto address = signal_address(unit_url);
        if (address.is_error()) {
            // Reported like any other failure, from the executor, never inside the caller.
            net::post(m_io, [closed = handlers.closed, why = address.error()] { closed(why); });
            return;
        }
        auto where = std::move(address).value();
        where.target += query;
        if (where.tls) {
            auto c = std::make_shared<Connection<TlsStream>>(m_io, std::move(where), std::move(handlers));
            m_tls = c;
            c->start();
        } else {
            auto c = std::make_shared<Connection<PlainStream>>(m_io, std::move(where), std::move(handlers));
            m_plain = c;
            c->start();
        }
    }

    void send(std::string bytes) override {
        if (m_plain) m_plain->send(std::move(bytes));
        if (m_tls) m_tls->send(std::move(bytes));
    }

    // The pointers can go at once: pending operations keep the connection alive until the queued
    // messages are out, provided the io_context keeps running.
    void close() override {
        if (m_plain) m_plain->close();
        if (m_tls) m_tls->close();
        m_plain.reset();
        m_tls.reset();
    }

private:
    net::io_context& m_io;
    std::shared_ptr<Connection<PlainStream>> m_plain;
    std::shared_ptr<Connection<TlsStream>> m_tls;
};

}  // namespace

std::unique_ptr<SignalTransport> make_signal_socket(net::io_context& io) { return std::make_unique<BeastSignalSocket>(io); }

}  // namespace lumetta::voice
