/*
 * Exercises loading keys, signing payloads and sealing or opening direct messages, mostly through
 * CommandHarness and its JSON arguments, as the commands are called. Results are compared with
 * published vectors or with libsodium called directly, so that a mistake shared by both directions
 * of the host's code would still show. Other tests fix the exact error texts, the order in which
 * checks run, and the rule that a failed load leaves the earlier key in place. A key must be
 * loaded into a harness or state before it can sign, seal or open. The last two tests call the
 * library functions on bare states, to supply a nonce source and to look inside after a drop.
 */
#include "../support/command_harness.h"
#include "lib/base64.h"
#include "lib/encryption.h"
#include "lib/signing.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

namespace lumetta {
namespace {

using Bytes = std::vector<unsigned char>;
using testing::CommandHarness;

// Turns a hex literal into bytes. The buffer gets one spare byte so that an empty text still has
// storage to point at, and is then cut to the decoded size: "af82" starts with 3 bytes and ends
// with 2. Because no end pointer is passed, sodium_hex2bin reports a stray character as a failure
// instead of stopping there quietly.
Bytes hex(std::string const& text) {
    Bytes out(text.size() / 2 + 1);
    std::size_t size = 0;
    EXPECT_EQ(sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &size, nullptr), 0);
    out.resize(size);
    return out;
}

std::string b64(Bytes const& bytes) { return base64_encode(bytes.data(), bytes.size()); }
// Copies bytes without any UTF-8 check. The vector message af 82 needs this, as it is not valid
// UTF-8.
std::string as_text(Bytes const& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The 48-byte PKCS#8 document WebCrypto exports for an Ed25519 seed.
std::string pkcs8_b64(Bytes const& seed) {
    // The 16 header bytes are fixed and the 32-byte seed follows, 48 in all. The header is not
    // adjusted to the seed, so a 31-byte seed yields a document whose declared lengths no longer
    // fit, which a later test uses as bad input.
    Bytes der = hex("302e020100300506032b657004220420");
    der.insert(der.end(), seed.begin(), seed.end());
    return b64(der);
}

// A fresh random key pair. The member initialisers size both vectors before the constructor body
// runs, so libsodium writes into storage that already exists.
struct BoxPair {
    Bytes public_key = Bytes(crypto_box_PUBLICKEYBYTES);
    Bytes secret_key = Bytes(crypto_box_SECRETKEYBYTES);
    BoxPair() { crypto_box_keypair(public_key.data(), secret_key.data()); }
};

// Gives a text for either outcome, so a call that unexpectedly succeeds fails the comparison and
// prints the value it returned, where asking a success for its error would not help.
std::string error_of(Result<Json> const& r) {
    return r.is_error() ? r.error() : "(no error: " + r.value().dump() + ")";
}

TEST(IdentityKeys, SignaturesMatchTheRfc8032Vectors) {
    struct Vector {
        char const *seed, *public_key, *message, *signature;
    };
    Vector const vectors[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595"
         "bbe24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb43"
         "02aeeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716"
         "ed28dc027beceea1ec40a"},
    };
    CommandHarness host;
    for (auto const& v : vectors) {
        // One harness serves all vectors, so from the second round on this also checks that a load
        // replaces the key already held. Success answers JSON null.
        ASSERT_EQ(host.call("load_signing_key", {{"pkcs8B64", pkcs8_b64(hex(v.seed))}}).value(), nullptr);
        Bytes message = hex(v.message);
        auto signed_text = host.call("sign_payload", {{"payload", as_text(message)}});
        ASSERT_FALSE(signed_text.is_error()) << signed_text.error();
        Bytes expected = hex(v.signature);
        std::string const text = signed_text.value().get<std::string>();
        // A 64-byte signature takes 88 base64 characters with two of padding, hence 86 without it.
        EXPECT_EQ(text.size(), 86u);
        EXPECT_EQ(text, base64url_encode_unpadded(expected.data(), expected.size()));
        // Verifies the table's own signature, not the host's, so a mistyped vector is told apart
        // from a signing error.
        EXPECT_EQ(
            crypto_sign_verify_detached(expected.data(), message.data(), message.size(), hex(v.public_key).data()), 0);
    }
}

TEST(IdentityKeys, PayloadIsSignedExactlyAsGiven) {
    CommandHarness host;
    Bytes seed(32, 0x42);
    unsigned char public_key[32];
    SecretBytes secret(64);
    // The public key is derived by libsodium straight from the seed, so the verification below
    // does not depend on how the host reads the PKCS#8 document.
    crypto_sign_seed_keypair(public_key, secret.data(), seed.data());
    ASSERT_FALSE(host.call("load_signing_key", {{"pkcs8B64", pkcs8_b64(seed)}}).is_error());
    // Trimming, newline conversion or Unicode normalisation before signing would change the bytes
    // of at least one of these, and the signature would then not verify against the original
    // payload. The empty payload must be signable too.
    for (std::string payload : {"", " padded \n", "dm:key:2024-01-01T00:00:00.000Z:AAAA", "h\xc3\xa9"}) {
        std::string signature_text = host.call("sign_payload", {{"payload", payload}}).value().get<std::string>();
        ASSERT_EQ(signature_text.size(), 86u);
        // Back to bytes through the standard alphabet, with the padding the URL form leaves off.
        for (char& c : signature_text) c = c == '-' ? '+' : c == '_' ? '/' : c;
        // 86 characters and two "=" make 88, a multiple of 4, which decodes to the 64 bytes that
        // verification reads.
        auto signature = base64_decode(signature_text + "==").value();
        EXPECT_EQ(crypto_sign_verify_detached(signature.data(), reinterpret_cast<unsigned char const*>(payload.data()),
                                              payload.size(), public_key),
                  0)
            << payload;
    }
}

// Each fixed text, and each decoder's, for the input that must produce it.
TEST(IdentityKeys, BadInputsAnswerTheirExactErrors) {
    BoxPair own, friend_pair;
    Bytes const seed(32, 7);
    CommandHarness empty;  // no key loaded
    CommandHarness host;
    ASSERT_FALSE(host.call("load_encryption_key", {{"rawB64", b64(own.secret_key)}}).is_error());
    ASSERT_FALSE(host.call("load_signing_key", {{"pkcs8B64", pkcs8_b64(seed)}}).is_error());

    // An envelope from the friend, and copies with one byte flipped.
    Bytes sealed(24 + 16 + 5);
    // The envelope is laid out as nonce in bytes 0 to 23, tag in 24 to 39 and ciphertext in 40 to
    // 44. The nonce has to be filled first because the box call below reads it from the same
    // buffer.
    randombytes_buf(sealed.data(), 24);
    ASSERT_EQ(crypto_box_easy(sealed.data() + 24, reinterpret_cast<unsigned char const*>("hello"), 5, sealed.data(),
                              own.public_key.data(), friend_pair.secret_key.data()),
              0);
    Bytes flipped_tag = sealed, flipped_text = sealed, flipped_nonce = sealed;
    // Index 3 lies in the nonce, 30 in the tag and 44 is the last ciphertext byte, so each part of
    // the layout is altered once.
    flipped_nonce[3] ^= 1;
    flipped_tag[30] ^= 1;
    flipped_text[44] ^= 0x80;
    Bytes not_utf8(24 + 16 + 4);
    randombytes_buf(not_utf8.data(), 24);
    // This box is genuine and its tag verifies. The error can therefore come only from the text
    // check after opening, which finds the bad byte at index 3, behind "abc".
    ASSERT_EQ(crypto_box_easy(not_utf8.data() + 24, reinterpret_cast<unsigned char const*>("abc\xff"), 4,
                              not_utf8.data(), own.public_key.data(), friend_pair.secret_key.data()),
              0);

    std::string const friend_pk = b64(friend_pair.public_key);
    std::string const open_failed = "decryption failed: wrong keys or altered envelope";
    // Names the right sender, so the envelope is the one thing that can make the call fail.
    auto decrypt = [&](Bytes const& envelope) {
        return Json{{"senderPublicKeyB64", friend_pk}, {"envelopeB64", b64(envelope)}};
    };
    // The harness is held by reference, so all cases on the same one share its loaded keys and
    // would show damage left by an earlier case.
    struct Case {
        char const* name;
        CommandHarness& host;
        char const* command;
        Json args;
        std::string error;
    };
    // The expected texts also fix the order of checks. "bad" is not valid base64, yet without a
    // key the missing key is reported first. A newline at offset 44 makes a length of 45, yet the
    // character is reported, not the length. Envelopes under 24 bytes cannot hold a nonce and are
    // malformed; from 24 to 39 bytes the tag is incomplete, and at 40 it is complete but wrong,
    // and all of these count as failed opening.
    Case const cases[] = {
        {"sign without key", empty, "sign_payload", {{"payload", "x"}}, "signing key not loaded"},
        {"seal without key",
         empty,
         "encrypt_dm",
         {{"recipientPublicKeyB64", "bad"}, {"plaintext", "x"}},
         "encryption key not loaded"},
        {"open without key",
         empty,
         "decrypt_dm",
         {{"senderPublicKeyB64", "bad"}, {"envelopeB64", "bad"}},
         "encryption key not loaded"},
        {"31-byte box key",
         host,
         "load_encryption_key",
         {{"rawB64", b64(Bytes(31))}},
         "encryption key must be 32 bytes"},
        {"33-byte box key",
         host,
         "load_encryption_key",
         {{"rawB64", b64(Bytes(33))}},
         "encryption key must be 32 bytes"},
        {"31-byte recipient",
         host,
         "encrypt_dm",
         {{"recipientPublicKeyB64", b64(Bytes(31, 9))}, {"plaintext", "x"}},
         "recipient public key must be 32 bytes"},
        {"33-byte recipient",
         host,
         "encrypt_dm",
         {{"recipientPublicKeyB64", b64(Bytes(33, 9))}, {"plaintext", "x"}},
         "recipient public key must be 32 bytes"},
        {"31-byte sender",
         host,
         "decrypt_dm",
         {{"senderPublicKeyB64", b64(Bytes(31, 9))}, {"envelopeB64", b64(sealed)}},
         "sender public key must be 32 bytes"},
        {"33-byte sender",
         host,
         "decrypt_dm",
         {{"senderPublicKeyB64", b64(Bytes(33, 9))}, {"envelopeB64", b64(sealed)}},
         "sender public key must be 32 bytes"},
        {"23-byte envelope", host, "decrypt_dm", decrypt(Bytes(23)), "malformed DM envelope"},
        {"empty envelope", host, "decrypt_dm", decrypt(Bytes()), "malformed DM envelope"},
        {"24-byte envelope", host, "decrypt_dm", decrypt(Bytes(24)), open_failed},
        {"39-byte envelope", host, "decrypt_dm", decrypt(Bytes(39)), open_failed},
        {"40-byte envelope", host, "decrypt_dm", decrypt(Bytes(40)), open_failed},
        {"flipped nonce", host, "decrypt_dm", decrypt(flipped_nonce), open_failed},
        {"flipped tag", host, "decrypt_dm", decrypt(flipped_tag), open_failed},
        {"flipped ciphertext", host, "decrypt_dm", decrypt(flipped_text), open_failed},
        {"wrong sender",
         host,
         "decrypt_dm",
         {{"senderPublicKeyB64", b64(own.public_key)}, {"envelopeB64", b64(sealed)}},
         open_failed},
        {"not UTF-8", host, "decrypt_dm", decrypt(not_utf8), "invalid utf-8 sequence of 1 bytes from index 3"},
        {"unpadded key",
         host,
         "load_encryption_key",
         {{"rawB64", b64(own.secret_key).substr(0, 43)}},
         "invalid base64: length 43 is not a multiple of 4 (missing or surplus padding)"},
        {"line break",
         host,
         "load_signing_key",
         {{"pkcs8B64", pkcs8_b64(seed).insert(40, "\n")}},
         "invalid base64: the character at offset 40 is not in the standard alphabet"},
        {"trailing newline",
         host,
         "encrypt_dm",
         {{"recipientPublicKeyB64", friend_pk + "\n"}, {"plaintext", "x"}},
         "invalid base64: the character at offset 44 is not in the standard alphabet"},
        {"URL alphabet",
         host,
         "decrypt_dm",
         {{"senderPublicKeyB64", friend_pk}, {"envelopeB64", "-_-_"}},
         "invalid base64: the character at offset 0 is not in the standard alphabet"},
        {"surplus padding",
         host,
         "decrypt_dm",
         {{"senderPublicKeyB64", friend_pk}, {"envelopeB64", b64(sealed) + "="}},
         "invalid base64: length 61 is not a multiple of 4 (missing or surplus padding)"},
        {"box key as signing key",
         host,
         "load_signing_key",
         // A random key starting with the DER sequence tag (1 in 256) would fail on its length instead.
         {{"pkcs8B64", b64([&] { auto key = own.secret_key; key[0] = 0x01; return key; }())}},
         "invalid PKCS#8 Ed25519 key: not a DER sequence"},
    };
    for (auto const& c : cases) EXPECT_EQ(error_of(c.host.call(c.command, c.args)), c.error) << c.name;

    // The genuine envelope still opens: none of the above disturbed the loaded key.
    EXPECT_EQ(host.call("decrypt_dm", decrypt(sealed)).value(), "hello");
}

TEST(IdentityKeys, EveryBase64ArgumentRefusesMissingPaddingAndLineBreaks) {
    BoxPair own, peer;
    CommandHarness host;
    // Without a loaded key, encrypt_dm and decrypt_dm would answer that the key is missing before
    // looking at their base64 arguments.
    ASSERT_FALSE(host.call("load_encryption_key", {{"rawB64", b64(own.secret_key)}}).is_error());
    std::string const peer_pk = b64(peer.public_key);  // 44 characters, one "="
    // Filler that could not be opened is enough here, because each call is expected to fail while
    // decoding, before any decryption.
    std::string const envelope = b64(Bytes(45, 1));    // 60 characters, one "="
    std::string const key = pkcs8_b64(Bytes(32, 5));   // 64 characters, no "="
    struct Arg {
        char const* command;
        char const* key;
        Json args;
    };
    // Each row names the argument under test and carries the command's other arguments in valid
    // form, so the error can come from one place only.
    Arg const args[] = {
        {"load_signing_key", "pkcs8B64", Json::object()},
        {"load_encryption_key", "rawB64", Json::object()},
        {"encrypt_dm", "recipientPublicKeyB64", {{"plaintext", "x"}}},
        {"decrypt_dm", "senderPublicKeyB64", {{"envelopeB64", envelope}}},
        {"decrypt_dm", "envelopeB64", {{"senderPublicKeyB64", peer_pk}}},
    };
    for (auto const& arg : args) {
        std::string const valid = std::string(arg.key) == "pkcs8B64"      ? key
                                  : std::string(arg.key) == "rawB64"      ? b64(own.secret_key)
                                  : std::string(arg.key) == "envelopeB64" ? envelope
                                                                          : peer_pk;
        // Cutting at the first "=" turns 44 characters into 43 and 60 into 59. The PKCS#8 text has
        // no padding to remove, so it loses two characters instead, 64 to 62, which is again not a
        // multiple of 4.
        std::string const unpadded =
            valid.substr(0, valid.find('=') == std::string::npos ? valid.size() - 2 : valid.find('='));
        // The three forms are a missing end, a line break after 8 characters as in wrapped base64,
        // and a line ending after otherwise valid text.
        for (std::string const& bad : {unpadded, valid.substr(0, 8) + "\n" + valid.substr(8), valid + "\r\n"}) {
            // Works on a copy, so one bad value does not carry over into the next call.
            Json call = arg.args;
            call[arg.key] = bad;
            auto answer = host.call(arg.command, call);
            ASSERT_TRUE(answer.is_error()) << arg.command << " " << arg.key;
            EXPECT_EQ(answer.error().rfind("invalid base64: ", 0), 0u) << answer.error();
        }
    }
}

TEST(IdentityKeys, AFailedLoadKeepsTheKeyLoadedBefore) {
    CommandHarness host;
    ASSERT_FALSE(host.call("load_signing_key", {{"pkcs8B64", pkcs8_b64(Bytes(32, 1))}}).is_error());
    // This signature stands in for the key, which the commands do not hand out: the same payload
    // giving the same signature means the same key is still loaded.
    auto before = host.call("sign_payload", {{"payload", "p"}}).value();
    // These fail at different depths: empty text, three decoded bytes that form no key document, a
    // document cut from 48 bytes to 45 that is still valid base64, and one with a 31-byte seed
    // under a header for 32.
    for (std::string bad :
         {std::string(), std::string("AAAA"), pkcs8_b64(Bytes(32, 2)).substr(0, 60), pkcs8_b64(Bytes(31, 2))}) {
        EXPECT_TRUE(host.call("load_signing_key", {{"pkcs8B64", bad}}).is_error()) << bad;
        EXPECT_EQ(host.call("sign_payload", {{"payload", "p"}}).value(), before);  // Ed25519 is deterministic
    }
    ASSERT_FALSE(host.call("load_signing_key", {{"pkcs8B64", pkcs8_b64(Bytes(32, 2))}}).is_error());
    // Shows that the comparison above can tell keys apart, since a successful load does change the
    // signature.
    EXPECT_NE(host.call("sign_payload", {{"payload", "p"}}).value(), before);

    BoxPair own, other;
    ASSERT_FALSE(host.call("load_encryption_key", {{"rawB64", b64(own.secret_key)}}).is_error());
    // Sealed to the sender's own public key, so the one loaded secret key can both seal and open
    // it.
    auto envelope = host.call("encrypt_dm", {{"recipientPublicKeyB64", b64(own.public_key)}, {"plaintext", "kept"}});
    // Two wrong lengths, a text of 43 characters whose padding no longer fits, and an empty text.
    // Had any of them replaced or cleared the key, the envelope sealed earlier would not open
    // below.
    for (std::string bad : {b64(Bytes(31)), b64(Bytes(33)), b64(other.secret_key).substr(1), std::string("")})
        EXPECT_TRUE(host.call("load_encryption_key", {{"rawB64", bad}}).is_error());
    EXPECT_EQ(host.call("decrypt_dm", {{"senderPublicKeyB64", b64(own.public_key)}, {"envelopeB64", envelope.value()}})
                  .value(),
              "kept");
}

TEST(IdentityKeys, SealedMessagesOpenOnTheOtherSide) {
    BoxPair alice_keys, bob_keys;
    CommandHarness alice, bob;
    ASSERT_FALSE(alice.call("load_encryption_key", {{"rawB64", b64(alice_keys.secret_key)}}).is_error());
    ASSERT_FALSE(bob.call("load_encryption_key", {{"rawB64", b64(bob_keys.secret_key)}}).is_error());

    std::string long_text = "lm1:{\"t\":\"msg\",\"body\":\"h\xc3\xa9 \xf0\x9f\x91\x8b\"}";
    long_text.resize(2900, ' ');
    // The empty text is the smallest case, an envelope of just nonce and tag; the long one is 2900
    // bytes after padding.
    for (std::string const& plaintext : {std::string(), std::string("hi"), long_text}) {
        Json seal = {{"recipientPublicKeyB64", b64(bob_keys.public_key)}, {"plaintext", plaintext}};
        auto first = alice.call("encrypt_dm", seal).value().get<std::string>();
        auto second = alice.call("encrypt_dm", seal).value().get<std::string>();
        EXPECT_NE(first, second);  // a new nonce each time

        Bytes envelope = base64_decode(first).value();
        // The overhead is 24 bytes of nonce and 16 of tag, so "hi" gives 42 bytes.
        ASSERT_EQ(envelope.size(), 40 + plaintext.size());
        // The layout is libsodium's easy box after the nonce.
        std::string opened(plaintext.size(), '\0');
        // Opens with libsodium directly, using Alice's public and Bob's secret key. A round trip
        // through the host alone would not notice a layout that both of its commands got wrong in
        // the same way.
        EXPECT_EQ(crypto_box_open_easy(reinterpret_cast<unsigned char*>(opened.data()), envelope.data() + 24,
                                       envelope.size() - 24, envelope.data(), alice_keys.public_key.data(),
                                       bob_keys.secret_key.data()),
                  0);
        EXPECT_EQ(opened, plaintext);

        // Both envelopes must open to the same text although they differ, because each carries its
        // own nonce.
        for (auto const& envelope_text : {first, second})
            EXPECT_EQ(bob.call("decrypt_dm",
                               {{"senderPublicKeyB64", b64(alice_keys.public_key)}, {"envelopeB64", envelope_text}})
                          .value(),
                      plaintext);
    }
}

TEST(IdentityKeys, TheNonceComesFromTheGivenSource) {
    BoxPair own, other;
    EncryptionState state;
    ASSERT_FALSE(load_encryption_key(state, b64(own.secret_key)).is_error());
    // Writes 0, 1, 2 and so on, which makes the envelope repeatable and its first bytes
    // predictable. Repeating a nonce under the same keys is acceptable in a test only.
    auto fixed = [](unsigned char* out, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(i);
    };
    auto a = encrypt_dm(state, b64(other.public_key), "same", fixed).value();
    auto b = encrypt_dm(state, b64(other.public_key), "same", fixed).value();
    // With keys, text and nonce the same, nothing else may vary the envelope.
    EXPECT_EQ(a, b);
    Bytes envelope = base64_decode(a).value();
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(envelope[i], i);
}

// Uses bare states instead of a harness, so the optional keys can be inspected directly. After a
// drop, signing must answer exactly as if no key had ever been loaded.
TEST(IdentityKeys, DroppingEmptiesTheState) {
    SigningState signing;
    EncryptionState encryption;
    ASSERT_FALSE(load_signing_key(signing, pkcs8_b64(Bytes(32, 3))).is_error());
    ASSERT_FALSE(load_encryption_key(encryption, b64(Bytes(32, 3))).is_error());
    drop_signing_key(signing);
    drop_encryption_key(encryption);
    EXPECT_FALSE(signing.secret_key.has_value());
    EXPECT_FALSE(encryption.secret_key.has_value());
    EXPECT_EQ(sign_payload(signing, "x").error(), "signing key not loaded");
}

}  // namespace
}  // namespace lumetta
