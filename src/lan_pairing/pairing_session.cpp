/*
 * Opens a TCP listener on the local network address and serves peers until a payload arrives, the
 * time limit passes or the stop flag is set. start_session does the listener setup on the caller's
 * thread, so its errors can be returned, then hands the Session to a detached thread that owns it
 * and runs the accept loop. Accepted peers get their own threads, which pass payloads back through
 * a locked slot for the server thread to emit. LanPairingState holds only the stop flag, so
 * stopping never touches the Session itself.
 */
#include "pairing_session.h"

#include "pairing_connection.h"

#include "../diagnostics/thread_name.h"

#include <fcntl.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace lumetta::lan_pairing {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// Payloads from connection threads; only the first one counts.
class PayloadSlot {
public:
    void offer(std::string payload) {
        std::lock_guard lock(m_mutex);
        // An offer is dropped while another waits, so a second peer cannot replace a payload the
        // server thread has yet to take.
        if (!m_payload) m_payload = std::move(payload);
    }
    std::optional<std::string> take() {
        std::lock_guard lock(m_mutex);
        // Moving out of an optional leaves it engaged; the exchange is what really empties the
        // slot.
        return std::exchange(m_payload, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::optional<std::string> m_payload;
};

struct Worker {
    std::thread thread;
    // Stored as true at the end of the thread's work, so joining after reading true waits only for
    // the thread to return.
    std::shared_ptr<std::atomic<bool>> finished;
};

// Keeps the listener, the connection threads and the io_context they share together; the
// server thread owns it.
struct Session {
    SessionShared shared;
    // Declared before the listener, which is built on it and must be destroyed first.
    net::io_context io;
    tcp::acceptor listener{io};
    PayloadSlot payloads;
    std::atomic<int> active{0};
    std::list<Worker> workers;
    std::promise<void> ended;

    void reap_finished() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->finished->load()) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void start_connection(tcp::socket peer) {
        // Counted before the thread starts, so the next pass of the accept loop already sees this
        // peer in its limit check.
        ++active;
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, finished, peer = std::move(peer)]() mutable {
            auto signal_stack = diagnostics::begin_thread("lan-pairing-peer");
            serve_connection(std::move(peer), shared,
                             [this](std::string payload) { payloads.offer(std::move(payload)); });
            --active;
            finished->store(true);
        });
        workers.push_back({std::move(thread), std::move(finished)});
    }

    void run() {
        auto const& limits = shared.limits;
        error_code ec;
        listener.non_blocking(true, ec);
        auto const start = shared.now();
        while (!shared.stop->load()) {
            // Looked at before the time limit, so a payload already waiting when the session runs
            // out is still delivered.
            if (auto payload = payloads.take()) {
                shared.emit("lan-pairing-payload", Json(std::move(*payload)));
                break;
            }
            if (shared.now() - start > limits.session) {
                shared.emit("lan-pairing-expired", nullptr);
                break;
            }
            reap_finished();
            tcp::socket peer(io);
            listener.accept(peer, ec);
            // The listener is non-blocking, so accept fails at once when no peer waits. The sleep
            // keeps the loop from spinning and bounds how late a stop or payload is noticed, about
            // 50 ms by default.
            if (ec) {
                std::this_thread::sleep_for(limits.accept_poll);
                continue;
            }
            ::fcntl(peer.native_handle(), F_SETFD, FD_CLOEXEC);
            if (active.load() >= limits.max_connections) {
                peer.close(ec);
                continue;
            }
            start_connection(std::move(peer));
        }
        // Connection threads use this Session through `this`, so all must end before run() returns
        // and the Session is destroyed.
        for (auto& worker : workers) worker.thread.join();
        workers.clear();
        listener.close(ec);
        ended.set_value();
    }
};

Error system_error_text(error_code const& ec) { return make_error(ec.message()); }

}  // namespace

Result<StartedSession> start_session(LanPairingState& state, std::string const& token, EventSink events,
                                     AddressFinder const& find_address, SessionOptions options) {
    if (token.size() < 16) return make_error("Pairing token is too short");
    auto address = find_address();
    if (address.is_error()) return make_error("No local network connection found");

    auto session = std::make_unique<Session>();
    error_code ec;
    // Port 0 lets the system pick a free port, which is read back from local_endpoint below.
    tcp::endpoint const endpoint(address.value(), 0);
    session->listener.open(endpoint.protocol(), ec);
    if (!ec) ::fcntl(session->listener.native_handle(), F_SETFD, FD_CLOEXEC);
    if (!ec) session->listener.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) session->listener.bind(endpoint, ec);
    if (!ec) session->listener.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return system_error_text(ec);
    auto const local = session->listener.local_endpoint(ec);
    if (ec) return system_error_text(ec);

    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(state.mutex);
        // The previous session is stopped only once the new listener works, so a failed start
        // leaves it running.
        if (state.stop) state.stop->store(true);
        state.stop = stop;
    }
    session->shared = SessionShared{token, stop, std::move(events), options.limits, std::move(options.now)};
    // The future is taken here because the next statement moves the Session away.
    StartedSession started{Json{{"host", local.address().to_string()}, {"port", local.port()}},
                           session->ended.get_future().share()};
    std::thread([session = std::move(session)] {
        auto signal_stack = diagnostics::begin_thread("lan-pairing");
        session->run();
    }).detach();
    return started;
}

void stop_session(LanPairingState& state) {
    std::shared_ptr<std::atomic<bool>> stop;
    {
        std::lock_guard lock(state.mutex);
        stop = std::move(state.stop);
        state.stop.reset();
    }
    if (stop) stop->store(true);
}

}  // namespace lumetta::lan_pairing
