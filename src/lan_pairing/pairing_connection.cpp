#include "pairing_connection.h"

#include "../diagnostics/thread_name.h"
#include "../lib/untrusted_json.h"

#include <fcntl.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <cerrno>
#include <optional>
#include <thread>

namespace lumetta::lan_pairing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::string_view kDone = R"({"type":"DONE"})";

// A blocking socket whose reads give up at a deadline. The deadline covers a whole exchange, not
// each read, so a peer that drips a byte now and then cannot hold its slot. SO_RCVTIMEO would not
// do: Asio's blocking read polls again when the system call times out.
class TimedSocket {
public:
    using executor_type = tcp::socket::executor_type;

    explicit TimedSocket(tcp::socket& socket) : m_socket(socket) {}

    executor_type get_executor() { return m_socket.get_executor(); }
    tcp::socket& socket() { return m_socket; }
    // Reads from now on fail once `budget` has passed.
    void set_read_budget(std::chrono::milliseconds budget) { m_deadline = std::chrono::steady_clock::now() + budget; }

    template <class Buffers>
    std::size_t read_some(Buffers const& buffers, error_code& ec) {
        if (!wait_readable(ec)) return 0;
        return m_socket.read_some(buffers, ec);
    }
    template <class Buffers>
    std::size_t read_some(Buffers const& buffers) {
        error_code ec;
        auto n = read_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }
    template <class Buffers>
    std::size_t write_some(Buffers const& buffers, error_code& ec) {
        return m_socket.write_some(buffers, ec);
    }
    template <class Buffers>
    std::size_t write_some(Buffers const& buffers) {
        return m_socket.write_some(buffers);
    }

private:
    bool wait_readable(error_code& ec) {
        pollfd fd{m_socket.native_handle(), POLLIN, 0};
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
            int const ready = ::poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0)));
            if (ready > 0) return true;
            if (ready == 0) {
                ec = net::error::timed_out;
                return false;
            }
            if (errno != EINTR) {
                ec = error_code(errno, boost::system::system_category());
                return false;
            }
        }
    }

    tcp::socket& m_socket;
    std::chrono::steady_clock::time_point m_deadline{};
};

// Found by argument lookup when the WebSocket layer closes the connection.
[[maybe_unused]] void teardown(beast::role_type role, TimedSocket& stream, error_code& ec) {
    websocket::teardown(role, stream.socket(), ec);
}

using Stream = websocket::stream<TimedSocket>;

// Cuts the connection in both directions once the overall limit has passed, which makes a
// pending read or write fail. Works on a duplicate of the descriptor, so it never touches a
// descriptor number the connection has already given back.
std::thread start_watchdog(int fd, std::shared_ptr<std::atomic<bool>> done, SessionShared const& session) {
    int const clone = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (clone < 0) return {};
    return std::thread([clone, done = std::move(done), limit = session.limits.watchdog,
                        poll = session.limits.watchdog_poll, now = session.now] {
        auto signal_stack = diagnostics::begin_thread("lan-pairing-watchdog");
        auto const start = now();
        while (!done->load()) {
            if (now() - start >= limit) {
                ::shutdown(clone, SHUT_RDWR);
                break;
            }
            std::this_thread::sleep_for(poll);
        }
        ::close(clone);
    });
}

// One message; only a text message that holds JSON counts.
std::optional<Json> read_message(Stream& ws) {
    beast::flat_buffer buffer;
    error_code ec;
    ws.read(buffer, ec);
    if (ec || !ws.got_text()) return std::nullopt;
    Json message = parse_message(beast::buffers_to_string(buffer.data()));
    if (message.is_discarded()) return std::nullopt;
    return message;
}

// Sends a close frame and waits for the peer's answer, within the read time-out, so the
// peer sees a clean close rather than a reset.
void send_close(Stream& ws) {
    error_code ignored;
    ws.close(websocket::close_code::normal, ignored);
}

bool has_type(Json const& message, char const* type) {
    auto it = message.find("type");
    return it != message.end() && it->is_string() && it->get_ref<std::string const&>() == type;
}

// Constant time in the position of the first difference; a missing token counts as empty.
bool token_matches(Json const& message, std::string const& token) {
    std::string given;
    if (auto it = message.find("token"); it != message.end() && it->is_string()) given = it->get<std::string>();
    if (given.size() != token.size()) return false;
    bool const same = sodium_memcmp(given.data(), token.data(), token.size()) == 0;
    sodium_memzero(given.data(), given.size());
    return same;
}

void run_protocol(tcp::socket& socket, SessionShared const& session, Deliver const& deliver) {
    error_code ec;
    socket.non_blocking(false, ec);
    if (ec) return;
    Stream ws(socket);
    // The handshake and the PAIR message share one budget.
    ws.next_layer().set_read_budget(session.limits.first_read);
    ws.read_message_max(session.limits.max_message);
    ws.write_buffer_bytes(session.limits.write_buffer);
    // Pings, pongs and closes are not part of the exchange: any of them ends the connection.
    ws.control_callback([&socket](websocket::frame_type, beast::string_view) {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    });

    ws.accept(ec);
    if (ec) return;

    auto pair = read_message(ws);
    if (!pair) return;
    // Both checks run; neither decides early.
    bool const is_pair = has_type(*pair, "PAIR");
    bool const token_ok = token_matches(*pair, session.token);
    if (!(is_pair & token_ok)) {
        send_close(ws);
        return;
    }

    session.emit("lan-pairing-connected", nullptr);
    ws.next_layer().set_read_budget(session.limits.payload_read);

    auto message = read_message(ws);
    if (!message) return;
    if (!has_type(*message, "PAYLOAD")) {
        send_close(ws);
        return;
    }
    auto payload = message->find("payload");
    if (payload == message->end()) return;
    std::string text = payload->dump(-1, ' ', false, Json::error_handler_t::replace);
    ws.text(true);
    ws.write(net::buffer(kDone.data(), kDone.size()), ec);
    // The page hears of the payload without waiting for the peer's side of the close.
    deliver(std::move(text));
    send_close(ws);
}

}  // namespace

Json parse_message(std::string const& text) {
    if (json_nests_deeper(text)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

void serve_connection(tcp::socket socket, SessionShared const& session, Deliver const& deliver) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread watchdog = start_watchdog(socket.native_handle(), done, session);
    run_protocol(socket, session, deliver);
    done->store(true);
    if (watchdog.joinable()) watchdog.join();
    error_code ignored;
    socket.close(ignored);
}

}  // namespace lumetta::lan_pairing
