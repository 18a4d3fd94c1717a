/*
 * Checks that signatures and sealed messages pass between the host's commands and a Node process
 * using WebCrypto and TweetNaCl. The test asks the peer twice through temporary files: the first
 * answer supplies keys and an envelope for the host to load and open, the second judges the host's
 * own signature and envelope. Without Node or the tweetnacl package the test is skipped.
 */
#include "lib/base64.h"
#include "../support/command_harness.h"
#include "../support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumetta {
namespace {

std::filesystem::path const kSource = LUMETTA_SOURCE_DIR;

bool peer_available() {
    return std::system("command -v node >/dev/null 2>&1") == 0 &&
           std::filesystem::exists(kSource / "page/node_modules/tweetnacl");
}

// One request to the Node peer; its answer, or null when it failed.
Json ask_peer(Json const& request) {
    testing::ScratchDir tmp;
    auto const in = tmp.path() / "request.json", out = tmp.path() / "answer.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before node reads it.
    std::ofstream(in) << request.dump();
    std::string const command = "node '" + (kSource / "tests/support/crypto_peer.mjs").string() + "' < '" +
                                in.string() + "' > '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) return nullptr;
    std::ifstream answer(out);
    std::stringstream text;
    text << answer.rdbuf();
    // With exceptions off, malformed output gives a discarded value, which fails the caller's
    // is_object() check just as null does.
    return Json::parse(text.str(), nullptr, false);
}

TEST(CryptoInterop, WebCryptoAndTweetNaclAgreeWithTheHost) {
    if (!peer_available()) GTEST_SKIP() << "needs node and page/node_modules (scripts/setup)";
    unsigned char box_public[32], box_secret[32];
    crypto_box_keypair(box_public, box_secret);
    std::string const host_box_public = base64_encode(box_public, 32);
    std::string payload = "dm:recipient:2025-01-01T00:00:00.000Z:h\xc3\xa9 \xf0\x9f\x91\x8b";
    std::string plaintext = "lm1:{\"t\":\"msg\",\"body\":\"gr\xc3\xbc\xc3\x9f \xf0\x9f\x8c\x8d\"}";
    // resize counts bytes, so the multi-byte characters above take up more than one of the 256
    // each.
    plaintext.resize(256, ' ');

    Json made = ask_peer({{"step", "make"}, {"hostBoxPublicKey", host_box_public}, {"plaintext", plaintext}});
    ASSERT_TRUE(made.is_object()) << "the Node peer failed";

    testing::CommandHarness host;
    // The key exactly as WebCrypto's PKCS#8 export writes it.
    ASSERT_EQ(host.call("load_signing_key", {{"pkcs8B64", made["pkcs8B64"]}}).value(), nullptr);
    // This is the secret half of the pair whose public half went to the peer in the first request.
    ASSERT_EQ(host.call("load_encryption_key", {{"rawB64", base64_encode(box_secret, 32)}}).value(), nullptr);
    Json signature = host.call("sign_payload", {{"payload", payload}}).value();
    // TweetNaCl's box with the nonce in front opens here.
    EXPECT_EQ(
        host.call("decrypt_dm", {{"senderPublicKeyB64", made["boxPublicKey"]}, {"envelopeB64", made["envelopeB64"]}})
            .value(),
        plaintext);
    Json envelope =
        host.call("encrypt_dm", {{"recipientPublicKeyB64", made["boxPublicKey"]}, {"plaintext", plaintext}}).value();

    // Each request starts a new process, so the peer's keys from the first answer have to be sent
    // back.
    Json checked = ask_peer({{"step", "check"},
                             {"signingPublicKey", made["signingPublicKey"]},
                             {"payload", payload},
                             {"signature", signature},
                             {"boxSecretKey", made["boxSecretKey"]},
                             {"hostBoxPublicKey", host_box_public},
                             {"envelopeB64", envelope}});
    ASSERT_TRUE(checked.is_object()) << "the Node peer failed";
    EXPECT_EQ(checked["webcrypto"], true);
    EXPECT_EQ(checked["tweetnacl"], true);
    EXPECT_EQ(checked["opened"], plaintext);
}

}  // namespace
}  // namespace lumetta
