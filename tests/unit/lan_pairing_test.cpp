/*
 * Checks the pairing of two devices over the local network: which addresses qualify, how a session
 * treats its clients, how messages are parsed and how the commands answer. Most tests run a live
 * session on loopback. The fixture's start() hands it a token and an EventLog, a client opens a
 * WebSocket and sends PAIR with the token, then PAYLOAD, and the session reports both through the
 * log and answers DONE. LanPairingState holds the stop flag of the running session. Sessions work
 * in the background, so tests wait on events and on the ended future, and a session must end
 * before its log is destroyed.
 */
#include "lan_pairing/lan_address.h"
#include "lan_pairing/pairing_connection.h"
#include "lan_pairing/pairing_session.h"
#include "app/command_table.h"
#include "pairing_client.h"
#include "recording_app.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumetta::lan_pairing {
namespace {

using namespace std::chrono_literals;
using pairing_test::PairingClient;
using pairing_test::Reply;
namespace websocket = pairing_test::websocket;
using steady = std::chrono::steady_clock;

constexpr char const* kToken = "0123456789abcdef0123456789abcdef";

class EventLog {
public:
    // The returned function keeps a pointer to this log, so the log must outlive each session that
    // was given it. The append happens under the lock and before the notification, so a woken
    // wait_for sees the new event.
    EventSink sink() {
        return [this](std::string const& event, Json const& payload) {
            std::lock_guard lock(m_mutex);
            m_events.emplace_back(event, payload);
            m_changed.notify_all();
        };
    }
    // Counts the events of that name since the log was made, so one that arrived before the call
    // is not missed, and waiting for a second one takes count = 2.
    bool wait_for(std::string const& event, std::chrono::milliseconds timeout, int count = 1) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return count_locked(event) >= count; });
    }
    int count(std::string const& event) {
        std::lock_guard lock(m_mutex);
        return count_locked(event);
    }
    std::vector<std::pair<std::string, Json>> all() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // The caller must hold m_mutex. Locking here would deadlock, because wait_for and count
    // already own the non-recursive mutex.
    int count_locked(std::string const& event) const {
        int n = 0;
        for (auto const& [name, payload] : m_events) n += name == event;
        return n;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, Json>> m_events;
};

// Takes the place of the address search, which refuses loopback because it is not a LAN address,
// so that both ends can run on one machine.
Result<boost::asio::ip::address_v4> loopback() { return boost::asio::ip::make_address_v4("127.0.0.1"); }

Limits test_limits() {
    Limits limits;
    limits.session = 30s;
    limits.first_read = 2s;
    limits.payload_read = 2s;
    limits.watchdog = 5s;
    limits.watchdog_poll = 10ms;
    return limits;
}

// True when the peer closed (end of stream or reset) within the time; data is discarded.
bool closed_within(pairing_test::tcp::socket& socket, std::chrono::milliseconds timeout) {
    auto const deadline = steady::now() + timeout;
    char buffer[4096];
    for (;;) {
        // The remaining time is worked out anew on each pass, so a peer that keeps sending cannot
        // stretch the wait. A poll that times out or is interrupted comes back here too.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
        if (left <= 0) return false;
        pollfd fd{socket.native_handle(), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        auto n = ::recv(socket.native_handle(), buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
}

class LanPairing : public ::testing::Test {
protected:
    // Returns the port, or 0 on failure: the ASSERT macros need a void function, so the error is
    // noted with EXPECT and then checked by hand. The futures are stored in start order, which is
    // what the index of ended() refers to. An empty now leaves the session's default clock in
    // place.
    std::uint16_t start(Limits limits = test_limits(), Clock now = {}) {
        SessionOptions options{limits};
        if (now) options.now = std::move(now);
        auto started = start_session(state, kToken, events.sink(), loopback, std::move(options));
        EXPECT_FALSE(started.is_error()) << started.error();
        if (started.is_error()) return 0;
        sessions.push_back(started.value().ended);
        EXPECT_EQ(started.value().info["host"], "127.0.0.1");
        return started.value().info["port"].get<std::uint16_t>();
    }
    bool ended(std::size_t index, std::chrono::milliseconds timeout) {
        return sessions.at(index).wait_for(timeout) == std::future_status::ready;
    }
    // The sessions must be over before the fixture is destroyed, since their sink points into
    // events. The stop comes first, or a session without a client would run on until its time
    // limit and outlast the 10 s wait.
    void TearDown() override {
        stop_session(state);
        for (auto& session : sessions) EXPECT_EQ(session.wait_for(10s), std::future_status::ready);
    }

    LanPairingState state;
    EventLog events;
    std::vector<std::shared_future<void>> sessions;
};

TEST(LanAddress, OnlyPrivateIpv4AddressesQualify) {
    struct Case {
        char const* address;
        bool lan;
    };
    Case const cases[] = {
        {"192.168.1.20", true},
        {"192.168.255.255", true},
        {"10.0.0.1", true},
        {"10.255.255.254", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"169.254.7.9", true},
        {"172.15.255.255", false},
        {"172.32.0.1", false},
        {"100.64.3.4", false},
        {"8.8.4.4", false},
        {"192.169.0.1", false},
        {"0.0.0.0", false},
        {"127.0.0.1", false},
        {"127.10.0.5", false},
        {"::1", false},
        {"fe80::1", false},
        {"fd00::5", false},
        {"::ffff:192.168.1.2", false},
    };
    for (auto const& c : cases) EXPECT_EQ(is_lan_address(boost::asio::ip::make_address(c.address)), c.lan) << c.address;
}

TEST(LanAddress, ProbeReportsTheOutgoingAddress) {
    // Towards loopback the system sends from loopback, which is not a LAN address.
    auto local = outgoing_address("127.0.0.1");
    ASSERT_FALSE(local.is_error()) << local.error();
    EXPECT_EQ(local.value().to_string(), "127.0.0.1");
    auto lan = find_lan_address("127.0.0.1");
    ASSERT_TRUE(lan.is_error());
    EXPECT_EQ(lan.error(), "No local network connection found");
    EXPECT_TRUE(find_lan_address("not an address").is_error());
}

TEST_F(LanPairing, RefusesShortTokensAndMissingNetwork) {
    auto const no_network = [] { return Result<boost::asio::ip::address_v4>(make_error("down")); };
    auto short_token = start_session(state, std::string(15, 'a'), events.sink(), loopback);
    ASSERT_TRUE(short_token.is_error());
    EXPECT_EQ(short_token.error(), "Pairing token is too short");
    auto offline = start_session(state, std::string(16, 'a'), events.sink(), no_network);
    ASSERT_TRUE(offline.is_error());
    EXPECT_EQ(offline.error(), "No local network connection found");
    EXPECT_EQ(state.stop, nullptr);

    auto sixteen = start_session(state, std::string(16, 'a'), events.sink(), loopback, {test_limits()});
    ASSERT_FALSE(sixteen.is_error()) << sixteen.error();
    sessions.push_back(sixteen.value().ended);
    EXPECT_GT(sixteen.value().info["port"].get<int>(), 0);
}

TEST_F(LanPairing, DeliversThePayloadAndAnswersDone) {
    auto port = start();
    PairingClient device;
    ASSERT_FALSE(device.open(port));
    ASSERT_FALSE(device.pair(kToken));
    ASSERT_TRUE(events.wait_for("lan-pairing-connected", 2s));
    ASSERT_FALSE(device.send_text(R"({"type":"PAYLOAD","payload":{"version":1}})"));

    Reply done = device.read();
    ASSERT_FALSE(done.ec) << done.ec.message();
    EXPECT_TRUE(done.is_text);
    EXPECT_EQ(done.text, R"({"type":"DONE"})");
    EXPECT_EQ(device.read().ec, websocket::error::closed);

    ASSERT_TRUE(ended(0, 3s));
    auto all = events.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, "lan-pairing-connected");
    EXPECT_TRUE(all[0].second.is_null());
    EXPECT_EQ(all[1].first, "lan-pairing-payload");
    // The payload travels as a JSON string holding the text, not as a parsed object, so the
    // expected value is built from the text.
    EXPECT_EQ(all[1].second, Json(R"({"version":1})"));
}

TEST_F(LanPairing, PayloadTextIsCompactWithSortedMembers) {
    auto port = start();
    PairingClient device;
    ASSERT_FALSE(device.open(port));
    ASSERT_FALSE(device.pair(kToken));
    ASSERT_FALSE(device.send_text(
        R"({"type":"PAYLOAD","payload": { "z": 1, "a": [1, 2.5, null, "é\n"], "z": 2, "m": {"y": true, "b": "x"} }})"));
    ASSERT_TRUE(events.wait_for("lan-pairing-payload", 3s));
    // Parsing and writing again sorts the members at both levels and drops the spaces. Of the two
    // "z" members the later one wins, so 1 is gone and 2 stays. In the raw string \n is the
    // two-character JSON escape, not a line break.
    EXPECT_EQ(events.all().back().second, Json(R"({"a":[1,2.5,null,"é\n"],"m":{"b":"x","y":true},"z":2})"));
}

TEST_F(LanPairing, BadFirstMessagesEndOnlyThatConnection) {
    struct Case {
        char const* what;
        std::string message;
        bool binary;
        bool close_frame;
    };
    std::string const token = kToken;
    std::string last_byte_wrong = token;
    last_byte_wrong.back() = 'g';
    std::string first_byte_wrong = token;
    first_byte_wrong.front() = 'x';
    // The wrong tokens differ in one byte at either end or in length, so a comparison that skipped
    // an end or took a prefix as a match would let one through. JSON that is no valid PAIR message
    // gets a close frame; text that is not JSON, and binary messages, get the connection dropped
    // without one.
    Case const cases[] = {
        {"last byte wrong", R"({"type":"PAIR","token":")" + last_byte_wrong + R"("})", false, true},
        {"first byte wrong", R"({"type":"PAIR","token":")" + first_byte_wrong + R"("})", false, true},
        {"prefix of the token", R"({"type":"PAIR","token":")" + token.substr(0, 31) + R"("})", false, true},
        {"token and more", R"({"type":"PAIR","token":")" + token + R"(x"})", false, true},
        {"no token", R"({"type":"PAIR"})", false, true},
        {"token not text", R"({"type":"PAIR","token":5})", false, true},
        {"other type", R"({"type":"pair","token":")" + token + R"("})", false, true},
        {"not an object", R"(["PAIR"])", false, true},
        {"not JSON", R"({"type":"PAIR",)", false, false},
        {"binary", R"({"type":"PAIR","token":")" + token + R"("})", true, false},
    };
    auto port = start();
    for (auto const& c : cases) {
        PairingClient device;
        ASSERT_FALSE(device.open(port)) << c.what;
        ASSERT_FALSE(c.binary ? device.send_binary(c.message) : device.send_text(c.message)) << c.what;
        Reply reply = device.read();
        if (c.close_frame) {
            EXPECT_EQ(reply.ec, websocket::error::closed) << c.what;
        } else {
            EXPECT_TRUE(reply.ec && reply.ec != websocket::error::closed) << c.what << ": " << reply.ec.message();
        }
    }
    {
        PairingClient pinger;
        ASSERT_FALSE(pinger.open(port));
        pinger.ws().ping({});
        Reply reply = pinger.read();
        EXPECT_TRUE(reply.ec && reply.ec != websocket::error::closed) << reply.ec.message();
    }
    EXPECT_TRUE(events.all().empty());

    // The session goes on.
    PairingClient device;
    ASSERT_FALSE(device.open(port));
    ASSERT_FALSE(device.pair(kToken));
    EXPECT_TRUE(events.wait_for("lan-pairing-connected", 2s));
}

TEST_F(LanPairing, SecondMessageDecidesTheOutcome) {
    struct Case {
        char const* message;
        bool close_frame;
        bool done;
        char const* payload;  // the page's text, when one is delivered
    };
    // A null payload is delivered as the text null, but a message with no payload member is
    // dropped without an event. A wrong or absent type gets a close frame; text that is not JSON
    // does not.
    Case const cases[] = {
        {R"({"type":"PAYLOAD","payload":null})", false, true, "null"},
        {R"({"type":"PAYLOAD","payload":"text"})", false, true, R"("text")"},
        {R"({"type":"PAYLOAD"})", false, false, nullptr},
        {R"({"type":"PAIR","payload":{}})", true, false, nullptr},
        {R"({"payload":{}})", true, false, nullptr},
        {R"(not json)", false, false, nullptr},
    };
    for (auto const& c : cases) {
        EventLog local;
        LanPairingState own;
        auto started = start_session(own, kToken, local.sink(), loopback, {test_limits()});
        ASSERT_FALSE(started.is_error());
        PairingClient device;
        ASSERT_FALSE(device.open(started.value().info["port"].get<std::uint16_t>()));
        ASSERT_FALSE(device.pair(kToken));
        ASSERT_TRUE(local.wait_for("lan-pairing-connected", 2s)) << c.message;
        ASSERT_FALSE(device.send_text(c.message));
        Reply reply = device.read();
        if (c.done) {
            EXPECT_EQ(reply.text, R"({"type":"DONE"})") << c.message;
            reply = device.read();
        }
        if (c.close_frame || c.done) {
            EXPECT_EQ(reply.ec, websocket::error::closed) << c.message;
        } else {
            EXPECT_TRUE(reply.ec && reply.ec != websocket::error::closed) << c.message;
        }
        if (c.payload) {
            ASSERT_TRUE(local.wait_for("lan-pairing-payload", 2s)) << c.message;
            EXPECT_EQ(local.all().back().second, Json(c.payload));
        } else {
            EXPECT_EQ(local.count("lan-pairing-payload"), 0) << c.message;
        }
        // The session is stopped and waited for inside the loop, because its sink points at local,
        // which is destroyed at the end of this pass.
        stop_session(own);
        EXPECT_EQ(started.value().ended.wait_for(5s), std::future_status::ready);
    }
}

TEST_F(LanPairing, MessagesAndFramesAreLimitedTo64KiB) {
    struct Case {
        std::size_t size;
        bool one_frame;
        bool accepted;
    };
    // The limit is inclusive: 64 * 1024 = 65'536 bytes pass and one more does not. It holds for a
    // message split into several frames as well as for a single frame.
    Case const cases[] = {
        {65'536, true, true},
        {65'536, false, true},
        {65'537, true, false},
        {65'537, false, false},
    };
    auto port = start();
    int expected_connected = 0;
    for (auto const& c : cases) {
        std::string message = R"({"type":"PAIR","token":")" + std::string(kToken) + R"("})";
        // Spaces after the closing brace are valid JSON whitespace, so the padded message still
        // pairs and its size alone decides.
        message.resize(c.size, ' ');
        PairingClient device;
        ASSERT_FALSE(device.open(port));
        device.ws().auto_fragment(!c.one_frame);
        ASSERT_FALSE(device.send_text(message));
        if (c.accepted) {
            ++expected_connected;
            EXPECT_TRUE(events.wait_for("lan-pairing-connected", 2s, expected_connected)) << c.size;
        } else {
            Reply reply = device.read();
            EXPECT_TRUE(reply.ec) << c.size;
            EXPECT_EQ(events.count("lan-pairing-connected"), expected_connected) << c.size;
        }
    }
}

TEST_F(LanPairing, DeeplyNestedPayloadsAreRefused) {
    struct Case {
        std::size_t depth;
        bool delivered;
    };
    // The wrapper object adds one level to the depth and 29 bytes to the size. 32'000 bracket
    // pairs make 64'029 bytes, still within the size limit, so the depth is what refuses them. The
    // accepted row stands last because its delivery ends the session.
    Case const cases[] = {{32'000, false}, {200, false}, {100, true}};
    auto port = start();
    for (auto const& c : cases) {
        PairingClient device;
        ASSERT_FALSE(device.open(port));
        ASSERT_FALSE(device.pair(kToken));
        std::string nested = std::string(c.depth, '[') + std::string(c.depth, ']');
        ASSERT_FALSE(device.send_text(R"({"type":"PAYLOAD","payload":)" + nested + "}"));
        Reply reply = device.read();
        EXPECT_EQ(reply.text == R"({"type":"DONE"})", c.delivered) << c.depth;
    }
    ASSERT_TRUE(events.wait_for("lan-pairing-payload", 2s));
    EXPECT_EQ(events.all().back().second.get<std::string>().size(), 200u);
}

// The opening handshake written by hand, so frames can break the rules.
bool raw_handshake(pairing_test::tcp::socket& socket) {
    std::string const request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    pairing_test::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(request), ec);
    std::string response;
    char c;
    // Reading one byte at a time stops right after the blank line, so frame data that follows
    // stays in the socket.
    while (!ec && response.find("\r\n\r\n") == std::string::npos) {
        boost::asio::read(socket, boost::asio::buffer(&c, 1), ec);
        response += c;
    }
    return !ec && response.rfind("HTTP/1.1 101", 0) == 0;
}

TEST_F(LanPairing, UnmaskedFramesAndGarbageAreDropped) {
    auto port = start();
    std::string const pair = R"({"type":"PAIR","token":")" + std::string(kToken) + R"("})";
    ASSERT_LT(pair.size(), 126u);
    struct Case {
        char const* what;
        bool masked;
    };
    for (auto const c : {Case{"unmasked", false}, Case{"masked", true}}) {
        boost::asio::io_context io;
        pairing_test::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
        ASSERT_TRUE(raw_handshake(socket)) << c.what;
        // 0x81 starts a final text frame. The message is 58 bytes long, so the second byte is 0x3A
        // unmasked and 0xBA with the mask bit. Clients must mask their frames, so the first form
        // is cut off and the second one pairs.
        std::string frame{char(0x81), char((c.masked ? 0x80 : 0) | pair.size())};
        if (c.masked) frame += std::string(4, '\0');  // a zero mask leaves the payload as it is
        frame += pair;
        boost::asio::write(socket, boost::asio::buffer(frame));
        if (c.masked) {
            EXPECT_TRUE(events.wait_for("lan-pairing-connected", 2s));
        } else {
            EXPECT_TRUE(closed_within(socket, 1s));
            EXPECT_EQ(events.count("lan-pairing-connected"), 0);
        }
    }

    boost::asio::io_context io;
    pairing_test::tcp::socket garbage(io);
    garbage.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
    boost::asio::write(garbage, boost::asio::buffer(std::string("HELLO THERE\r\n\r\n")));
    EXPECT_TRUE(closed_within(garbage, 1s));
}

TEST_F(LanPairing, SilentClientsAreCutAtTheirTimeouts) {
    auto limits = test_limits();
    limits.first_read = 300ms;
    limits.payload_read = 500ms;
    auto port = start(limits);

    PairingClient mute;
    auto const t0 = steady::now();
    // Connects without sending the opening handshake, so the 300 ms limit must already run while
    // the handshake is awaited. The bounds on the measured time leave a little slack below and
    // more above, for a busy machine.
    ASSERT_FALSE(mute.connect(port));
    EXPECT_TRUE(closed_within(mute.socket(), 2s));
    auto const silent = steady::now() - t0;
    EXPECT_GE(silent, 250ms);
    EXPECT_LT(silent, 1500ms);

    PairingClient paired;
    ASSERT_FALSE(paired.open(port));
    ASSERT_FALSE(paired.pair(kToken));
    ASSERT_TRUE(events.wait_for("lan-pairing-connected", 2s));
    auto const t1 = steady::now();
    Reply reply = paired.read();
    auto const waited = steady::now() - t1;
    EXPECT_TRUE(reply.ec && reply.ec != websocket::error::closed);
    EXPECT_GE(waited, 400ms);
    EXPECT_LT(waited, 2s);
}

std::string const kUpgradeRequest =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// Writes one byte at a time with a pause between; true when the peer cut the connection first.
bool drip(pairing_test::tcp::socket& socket, std::string const& bytes, std::chrono::milliseconds pause) {
    for (char c : bytes) {
        pairing_test::error_code ec;
        boost::asio::write(socket, boost::asio::buffer(&c, 1), ec);
        // The pause is spent watching for the end of the connection, because a write can still
        // succeed after the peer has closed.
        if (ec || closed_within(socket, pause)) return true;
    }
    return false;
}

TEST_F(LanPairing, WatchdogCutsATricklingClient) {
    auto limits = test_limits();
    limits.first_read = 2s;
    limits.payload_read = 5s;
    limits.watchdog = 700ms;
    auto port = start(limits);

    // Paired at once, then the payload frame trickles in: only the overall limit can stop it.
    PairingClient device;
    auto const t0 = steady::now();
    ASSERT_FALSE(device.open(port));
    ASSERT_FALSE(device.pair(kToken));
    ASSERT_TRUE(events.wait_for("lan-pairing-connected", 2s));
    // The second byte, 0xE4, is the mask bit 0x80 plus the length 100, and "abcd" is the mask. The
    // literal is split there because these letters are hex digits and would be taken into the \xe4
    // escape. At 60 ms a byte the 106 bytes need over 6 s, so the 700 ms watchdog comes before
    // both the end of the frame and the 5 s payload limit.
    std::string const frame = "\x81\xe4" "abcd" + std::string(100, 'x');  // a masked text frame of 100 bytes
    EXPECT_TRUE(drip(device.socket(), frame, 60ms));
    auto const elapsed = steady::now() - t0;
    EXPECT_GE(elapsed, 650ms);
    EXPECT_LT(elapsed, 2s);
    EXPECT_EQ(events.count("lan-pairing-payload"), 0);
}

TEST_F(LanPairing, DripFeedingPeersAreCutAndAnHonestPeerGetsIn) {
    auto limits = test_limits();
    limits.first_read = 800ms;
    limits.payload_read = 2s;
    limits.watchdog = 20s;
    auto port = start(limits);

    // Every slot taken by a peer that sends a byte of its handshake every 100 ms and comes back
    // as soon as it is cut.
    std::atomic<bool> flooding{true};
    std::atomic<int> cut_late{0}, connections{0};
    std::vector<std::thread> drippers;
    // One thread per slot. The request has over 100 bytes, so at 100 ms a byte it cannot be
    // finished within the 800 ms of first_read. A cut later than 3 s would show that single bytes
    // extend the limit.
    for (int i = 0; i < limits.max_connections; ++i)
        drippers.emplace_back([&] {
            for (int round = 0; round < 20 && flooding; ++round) {
                boost::asio::io_context io;
                pairing_test::tcp::socket socket(io);
                pairing_test::error_code ec;
                socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port}, ec);
                if (ec) return;
                ++connections;
                auto const t0 = steady::now();
                if (!drip(socket, kUpgradeRequest, 100ms)) return;
                if (steady::now() - t0 > 3s) ++cut_late;
            }
        });
    std::this_thread::sleep_for(200ms);

    // The phone retries while the slots are full and pairs within a few handshake budgets.
    bool paired = false;
    auto const deadline = steady::now() + 8s;
    while (!paired && steady::now() < deadline) {
        PairingClient phone;
        // Either step may fail while the slots are full, so an error here means another try, not a
        // failed test.
        if (phone.open(port) || phone.pair(kToken)) {
            std::this_thread::sleep_for(20ms);
            continue;
        }
        if (phone.send_text(R"({"type":"PAYLOAD","payload":{"version":1}})")) continue;
        paired = phone.read().text == R"({"type":"DONE"})";
    }
    // No ASSERT stands between starting the threads and joining them: an early return would
    // destroy joinable threads, which ends the program, and they use these locals by reference.
    flooding = false;
    for (auto& t : drippers) t.join();
    EXPECT_TRUE(paired);
    EXPECT_TRUE(events.wait_for("lan-pairing-payload", 2s));
    EXPECT_GE(connections.load(), limits.max_connections);
    EXPECT_EQ(cut_late.load(), 0);
}

TEST_F(LanPairing, The33rdConnectionIsClosedAtOnce) {
    auto port = start();
    std::vector<std::unique_ptr<PairingClient>> holders;
    for (int i = 0; i < 32; ++i) {
        holders.push_back(std::make_unique<PairingClient>());
        ASSERT_FALSE(holders.back()->connect(port));
    }
    PairingClient extra;
    ASSERT_FALSE(extra.connect(port));
    // The 1 s wait is shorter than the 2 s first read limit, so a close within it is a refusal and
    // not a timeout.
    EXPECT_TRUE(closed_within(extra.socket(), 1s));

    // The ones that got in are served.
    ASSERT_FALSE(holders.front()->handshake());
    ASSERT_FALSE(holders.front()->pair(kToken));
    EXPECT_TRUE(events.wait_for("lan-pairing-connected", 2s));
}

TEST_F(LanPairing, StopEndsTheSessionSilently) {
    auto port = start();
    PairingClient device;
    ASSERT_FALSE(device.open(port));
    stop_session(state);
    EXPECT_EQ(state.stop, nullptr);
    // The right token after the stop: no event, and the connection is let go.
    ASSERT_FALSE(device.pair(kToken));
    // Sending can succeed although the session was stopped, as it only hands the bytes to the
    // system. The read that follows waits for the connection to end, in whichever way it does.
    ASSERT_FALSE(device.send_text(R"({"type":"PAYLOAD","payload":1})"));
    device.read();
    ASSERT_TRUE(ended(0, 3s));
    EXPECT_TRUE(events.all().empty());

    PairingClient idle_stop;
    auto port2 = start();
    stop_session(state);
    ASSERT_TRUE(ended(1, 500ms));
    EXPECT_TRUE(idle_stop.connect(port2));  // the listener is gone
    stop_session(state);                    // stopping nothing changes nothing
    EXPECT_TRUE(events.all().empty());
}

TEST_F(LanPairing, StartingAgainEndsTheOldSessionSilently) {
    auto first = start();
    // The second start replaces state.stop with a new flag. Keeping the old pointer lets the test
    // see that the old flag was raised and the new one was not.
    auto old_flag = state.stop;
    auto second = start();
    EXPECT_NE(first, second);
    EXPECT_TRUE(old_flag->load());
    EXPECT_FALSE(state.stop->load());
    ASSERT_TRUE(ended(0, 1s));
    EXPECT_FALSE(ended(1, 100ms));

    PairingClient device;
    ASSERT_FALSE(device.open(second));
    ASSERT_FALSE(device.pair(kToken));
    EXPECT_TRUE(events.wait_for("lan-pairing-connected", 2s));
    EXPECT_EQ(events.all().size(), 1u);
}

TEST_F(LanPairing, ExpiresOnceAndThenRefusesConnections) {
    auto limits = test_limits();
    limits.session = 300ms;
    auto port = start(limits);
    ASSERT_TRUE(events.wait_for("lan-pairing-expired", 2s));
    ASSERT_TRUE(ended(0, 2s));
    EXPECT_EQ(events.all().size(), 1u);
    EXPECT_TRUE(events.all().front().second.is_null());
    PairingClient late;
    EXPECT_EQ(late.connect(port), boost::asio::error::connection_refused);
}

TEST_F(LanPairing, ExactlyTheLimitStillCountsAsInside) {
    // Time stands still unless the test moves offset_ns, and reads counts how often the session
    // looked. The callback holds a shared pointer, so the clock lives as long as the session keeps
    // the callback.
    struct FakeClock {
        std::atomic<std::int64_t> offset_ns{0};
        std::atomic<int> reads{0};
        steady::time_point base = steady::now();
    };
    auto clock = std::make_shared<FakeClock>();
    auto port = start(Limits{}, [clock] {
        ++clock->reads;
        return clock->base + std::chrono::nanoseconds(clock->offset_ns.load());
    });
    // The loop below waits for the first look at the clock, so that the session can take its start
    // at offset 0 before the time moves.
    ASSERT_NE(port, 0);
    while (clock->reads.load() == 0) std::this_thread::sleep_for(1ms);
    clock->offset_ns = std::chrono::nanoseconds(120s).count();
    // Three more looks make sure that a full check has run with the new time. At exactly 120 s
    // nothing may expire; 1 ms later it must.
    int const reads = clock->reads.load();
    while (clock->reads.load() < reads + 3) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(events.count("lan-pairing-expired"), 0);
    clock->offset_ns = std::chrono::nanoseconds(120s + 1ms).count();
    EXPECT_TRUE(events.wait_for("lan-pairing-expired", 2s));
}

TEST_F(LanPairing, OnlyTheFirstPayloadIsDelivered) {
    auto port = start();
    PairingClient a, b;
    ASSERT_FALSE(a.open(port));
    ASSERT_FALSE(b.open(port));
    ASSERT_FALSE(a.pair(kToken));
    ASSERT_FALSE(b.pair(kToken));
    // Both clients have to be paired before either sends, or the first payload could end the
    // session and keep the second client out. Which one wins is left open; the test checks the
    // number of payloads.
    ASSERT_TRUE(events.wait_for("lan-pairing-connected", 2s, 2));
    ASSERT_FALSE(a.send_text(R"({"type":"PAYLOAD","payload":"a"})"));
    ASSERT_FALSE(b.send_text(R"({"type":"PAYLOAD","payload":"b"})"));
    a.read();
    b.read();
    ASSERT_TRUE(ended(0, 3s));
    EXPECT_EQ(events.count("lan-pairing-payload"), 1);
}

TEST(LanPairingMessage, ParsingIsStrict) {
    EXPECT_EQ(parse_message(R"({"a":1})"), Json({{"a", 1}}));
    EXPECT_TRUE(parse_message("{").is_discarded());
    EXPECT_TRUE(parse_message("").is_discarded());
    // The nesting limit is 128 levels: 129 are refused, and the refusal shows up as a discarded
    // value, not as an exception.
    EXPECT_TRUE(parse_message(std::string(129, '[') + std::string(129, ']')).is_discarded());
    EXPECT_FALSE(parse_message(std::string(128, '[') + std::string(128, ']')).is_discarded());
}

TEST(LanPairingCommands, AnswerThroughTheBridge) {
    HostState state;
    testing_support::RecordingApp app;
    TaskPool pool(1);
    CommandContext ctx{state, app, pool, process_env()};
    auto call = [&](char const* name, Json const& args) {
        std::optional<Result<Json>> answer;
        // The answer is read as soon as dispatch_command returns, so these two commands must call
        // back before that; with no answer, value() throws.
        EXPECT_TRUE(dispatch_command(name, args, ctx, [&](Result<Json> r) { answer = std::move(r); }));
        return std::move(answer).value();
    };
    auto short_token = call("lan_pairing_start", {{"token", "fifteen-bytes.."}});
    ASSERT_TRUE(short_token.is_error());
    EXPECT_EQ(short_token.error(), "Pairing token is too short");
    auto stopped = call("lan_pairing_stop", Json::object());
    ASSERT_FALSE(stopped.is_error());
    EXPECT_TRUE(stopped.value().is_null());
    EXPECT_EQ(state.lan_pairing.stop, nullptr);
}

}  // namespace
}  // namespace lumetta::lan_pairing
