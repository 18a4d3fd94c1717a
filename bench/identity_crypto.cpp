// sign_payload, encrypt_dm and decrypt_dm of a 2,900-byte payload through the command dispatcher,
// against the bare libsodium calls, measured in alternating rounds of the same run (median of
// nine rounds and their spread). Goal: the dispatcher under 2x raw.
#include "figure.h"
#include "lib/base64.h"
#include "app/command_table.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace lumetta;

namespace {

// Stands in for the application so that commands can run without a GUI. Tasks for the main thread
// run at once on the calling thread, before run_on_main returns; window calls report success and
// do nothing, and has_window answers no.
class NoWindows : public AppHandle {
public:
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const&) override { return false; }
    Result<void> show_window(std::string const&) override { return {}; }
    Result<void> hide_window(std::string const&) override { return {}; }
    Result<void> focus_window(std::string const&) override { return {}; }
    Result<void> close_window(std::string const&) override { return {}; }
    Result<void> create_window(config::WindowConfig const&) override { return {}; }
    void emit(std::string const&, Json const&) override {}
    void request_exit(std::optional<int>) override {}
};

}  // namespace

int main() {
    // sodium_init returns 1 if the library was already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0) return 1;
    HostState state;
    NoWindows app;
    TaskPool pool(1);
    CommandContext ctx{state, app, pool, process_env()};
    auto call = [&](char const* name, Json const& args) {
        // Starts as an error that the callback replaces. The result is read as soon as
        // dispatch_command returns, so a command must answer before that; one still without an
        // answer ends the program with "no answer".
        Result<Json> answer = make_error("no answer");
        dispatch_command(name, args, ctx, [&](Result<Json> r) { answer = std::move(r); });
        if (answer.is_error()) {
            std::fprintf(stderr, "%s: %s\n", name, answer.error().c_str());
            std::exit(1);
        }
        return std::move(answer).value();
    };

    std::string payload(2900, ' ');
    payload.replace(0, 20, "lm1:{\"t\":\"msg\",\"b\":1}");
    auto const* bytes = reinterpret_cast<unsigned char const*>(payload.data());

    unsigned char seed[32], sign_pk[32], sign_sk[64];
    randombytes_buf(seed, sizeof seed);
    // The same seed goes to the dispatcher below, so both sides sign with one key.
    crypto_sign_seed_keypair(sign_pk, sign_sk, seed);
    // The PKCS#8 document WebCrypto exports: a fixed 16-byte prefix, then the seed.
    unsigned char der[48] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                             0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
    std::memcpy(der + 16, seed, sizeof seed);
    call("load_signing_key", {{"pkcs8B64", base64_encode(der, sizeof der)}});

    unsigned char own_pk[32], own_sk[32], peer_pk[32], peer_sk[32];
    crypto_box_keypair(own_pk, own_sk);
    crypto_box_keypair(peer_pk, peer_sk);
    call("load_encryption_key", {{"rawB64", base64_encode(own_sk, 32)}});

    // A sealed envelope is a 24-byte nonce, a 16-byte authentication tag and the ciphertext, which
    // is as long as the payload.
    std::vector<unsigned char> sealed(24 + 16 + payload.size()), opened(payload.size());
    unsigned char signature[64];

    // Arguments are built once outside the timed bodies, so building the JSON and the base64 is
    // not charged to the dispatcher.
    Json const sign_args = {{"payload", payload}};
    Json const seal_args = {{"recipientPublicKeyB64", base64_encode(peer_pk, 32)}, {"plaintext", payload}};
    // An envelope from the peer to us, for the open direction.
    randombytes_buf(sealed.data(), 24);
    if (crypto_box_easy(sealed.data() + 24, bytes, payload.size(), sealed.data(), own_pk, peer_sk) != 0) return 1;
    // Takes a base64 copy now, because the raw encrypt below overwrites sealed on each call.
    Json const open_args = {{"senderPublicKeyB64", base64_encode(peer_pk, 32)},
                            {"envelopeB64", base64_encode(sealed.data(), sealed.size())}};

    struct Pair {
        char const* name;
        std::function<void()> raw, dispatched;
    };
    Pair const pairs[] = {
        {"sign_payload", [&] { crypto_sign_detached(signature, nullptr, bytes, payload.size(), sign_sk); },
         [&] { call("sign_payload", sign_args); }},
        {"encrypt_dm",
         [&] {
             randombytes_buf(sealed.data(), 24);
             if (crypto_box_easy(sealed.data() + 24, bytes, payload.size(), sealed.data(), peer_pk, own_sk) != 0)
                 std::exit(1);
         },
         [&] { call("encrypt_dm", seal_args); }},
        {"decrypt_dm",
         [&] {
             // Opens what the raw encrypt left in sealed, so the roles are swapped: our public key
             // as the sender, the peer's secret key as the receiver.
             if (crypto_box_open_easy(opened.data(), sealed.data() + 24, sealed.size() - 24, sealed.data(), own_pk,
                                      peer_sk) != 0)
                 std::exit(1);
         },
         [&] { call("decrypt_dm", open_args); }},
    };
    // The raw open above re-reads the envelope sealed by the raw encrypt: seal one first.
    pairs[1].raw();

    for (auto const& pair : pairs) {
        // The order matters: interleaved_ns returns one list per body in the order given, so
        // runs[0] is the dispatcher and runs[1] the bare call. A ratio under 2 meets the goal.
        auto runs = bench::interleaved_ns({pair.dispatched, pair.raw});
        bench::figure(std::string(pair.name) + " of 2,900 bytes through the dispatcher, goal under 2x", runs[0], runs[1],
                      "the bare libsodium call", "ns");
    }
    return 0;
}
