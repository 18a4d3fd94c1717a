// Time from connecting to the page receiving the payload, for one honest pairing while 31 slow
// clients hold connections, against the same pairing on an idle server, in one run.

#include "figure.h"
#include "../tests/unit/pairing_client.h"
#include "lan_pairing/pairing_session.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace lumetta;
using namespace lumetta::lan_pairing;
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr char const* kToken = "0123456789abcdef0123456789abcdef";
constexpr int kRounds = 30;
constexpr int kSlowClients = 31;

struct PayloadSignal {
    std::mutex mutex;
    std::condition_variable arrived;
    bool delivered = false;
};

// One pairing on a fresh session; `slow` clients connect first and then say nothing.
double pairing_ms(int slow) {
    auto signal = std::make_shared<PayloadSignal>();
    EventSink events = [signal](std::string const& event, Json const&) {
        if (event != "lan-pairing-payload") return;
        std::lock_guard lock(signal->mutex);
        signal->delivered = true;
        signal->arrived.notify_all();
    };
    LanPairingState state;
    auto loopback = [] { return Result<boost::asio::ip::address_v4>(boost::asio::ip::make_address_v4("127.0.0.1")); };
    auto started = start_session(state, kToken, events, loopback);
    if (started.is_error()) {
        std::fprintf(stderr, "could not start: %s\n", started.error().c_str());
        std::exit(1);
    }
    auto port = started.value().info["port"].get<std::uint16_t>();
    std::vector<std::unique_ptr<pairing_test::PairingClient>> holders;
    for (int i = 0; i < slow; ++i) {
        holders.push_back(std::make_unique<pairing_test::PairingClient>());
        holders.back()->connect(port);
    }
    // Let the server take the slow ones in first.
    std::this_thread::sleep_for(100ms);

    auto const t0 = steady::now();
    pairing_test::PairingClient device;
    device.open(port);
    device.pair(kToken);
    device.send_text(R"({"type":"PAYLOAD","payload":{"version":1}})");
    {
        std::unique_lock lock(signal->mutex);
        if (!signal->arrived.wait_for(lock, 10s, [&] { return signal->delivered; })) {
            std::fprintf(stderr, "no payload arrived\n");
            std::exit(1);
        }
    }
    double const ms = std::chrono::duration<double, std::milli>(steady::now() - t0).count();
    device.read();  // DONE
    device.read();  // the close
    holders.clear();
    stop_session(state);
    started.value().ended.wait();
    return ms;
}

}  // namespace

int main() {
    std::vector<double> idle, loaded;
    // Interleaved, so drift of the machine hits both sides alike.
    for (int i = 0; i < kRounds; ++i) {
        idle.push_back(pairing_ms(0));
        loaded.push_back(pairing_ms(kSlowClients));
    }
    bench::figure("LAN pairing: start to payload with " + std::to_string(kSlowClients) + " slow clients connected", loaded,
                  idle, "the same with no other client", "ms");
    return 0;
}
