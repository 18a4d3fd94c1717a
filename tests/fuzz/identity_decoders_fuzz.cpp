// libFuzzer target over what the identity commands decode from the page: strict base64, PKCS#8
// documents and direct-message envelopes. The first byte picks the decoder.
#include "lib/base64.h"
#include "lib/encryption.h"
#include "lib/pkcs8.h"
#include "lib/utf8_check.h"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace lumetta;

namespace {

// Two key pairs grown from fixed seeds that differ only in their first byte, so a crashing input
// fails the same way on every run. The own secret key is loaded into the state; of the peer only
// the public key is kept.
struct Keys {
    EncryptionState own;
    std::string own_public_b64;
    std::string peer_public_b64;
    Keys() {
        unsigned char seed[32] = {1}, pk[32], sk[32];
        crypto_box_seed_keypair(pk, sk, seed);
        load_encryption_key(own, base64_encode(sk, 32)).value();
        own_public_b64 = base64_encode(pk, 32);
        // The same arrays serve both pairs, so the own keys must be encoded before the next call
        // overwrites them.
        seed[0] = 2;
        crypto_box_seed_keypair(pk, sk, seed);
        peer_public_b64 = base64_encode(pk, 32);
    }
};

void check(bool ok) {
    if (!ok) std::abort();
}

void fuzz_base64(std::string_view text) {
    auto ours = base64_decode(text);
    // libsodium's decoder takes some bytes above 0x7f for symbols, so it judges ASCII text only.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7f) return check(ours.is_error());
    // Base64 gives at most three bytes for four characters, so this buffer cannot be too small and
    // a refusal by libsodium is about the text, not the space. The extra byte keeps the buffer
    // from being empty.
    std::vector<unsigned char> theirs(text.size() + 1);
    std::size_t size = 0;
    // With no characters to ignore and no end pointer, libsodium refuses white space and trailing
    // text, and this variant demands padding: "QQ==" is one byte, "QQ" is an error. That makes it
    // a fair judge of a strict decoder.
    bool const sodium_ok = sodium_base642bin(theirs.data(), theirs.size(), text.data(), text.size(), nullptr, &size,
                                             nullptr, sodium_base64_VARIANT_ORIGINAL) == 0;
    check(!ours.is_error() == sodium_ok);
    if (!sodium_ok) return;
    theirs.resize(size);
    check(ours.value() == theirs);
    // A canonical text is the only text of its bytes.
    check(base64_encode(ours.value().data(), ours.value().size()) == text);
}

void fuzz_pkcs8(std::string_view bytes) {
    auto seed = ed25519_seed_from_pkcs8(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    if (!seed.is_error()) check(seed.value().size() == kEd25519SeedSize);
}

// Encoding the raw bytes first gets every input past the base64 step, so the fuzzer spends its
// time on the nonce and the sealed part.
void fuzz_envelope(Keys& keys, std::string_view bytes) {
    auto const envelope = base64_encode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    auto opened = decrypt_dm(keys.own, keys.peer_public_b64, envelope);
    if (!opened.is_error()) check(!utf8_error(opened.value()));
    // An input shorter than a nonce must give this very error, not just any failure.
    if (bytes.size() < kDmNonceSize) check(opened.is_error() && opened.error() == kMalformedEnvelope);
}

// Here the text goes in unencoded, so the envelope's own base64 handling is exercised too.
void fuzz_envelope_text(Keys& keys, std::string_view text) {
    auto opened = decrypt_dm(keys.own, keys.peer_public_b64, text);
    if (!opened.is_error()) check(!utf8_error(opened.value()));
}

void fuzz_round_trip(Keys& keys, std::string_view plaintext) {
    // Sealed to ourselves, so the same state opens it.
    auto sealed = encrypt_dm(keys.own, keys.own_public_b64, plaintext);
    // Sealing must accept any bytes. UTF-8 is enforced on opening, so a lone 0xff byte seals here
    // and has to be refused below.
    check(!sealed.is_error());
    auto opened = decrypt_dm(keys.own, keys.own_public_b64, sealed.value());
    if (utf8_error(plaintext))
        check(opened.is_error());
    else
        check(!opened.is_error() && opened.value() == plaintext);
}

}  // namespace

// sodium_init answers 1 when the library is already set up, so only a negative value counts as
// failure.
extern "C" int LLVMFuzzerInitialize(int*, char***) { return sodium_init() < 0 ? 1 : 0; }

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Built on the first call, which comes after LLVMFuzzerInitialize has set up libsodium, and
    // then shared by all inputs.
    static Keys keys;
    if (size == 0) return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 1), size - 1);
    // The remainder makes every first byte valid: 7 picks case 2, the encoded envelope.
    switch (data[0] % 5) {
        case 0:
            fuzz_base64(rest);
            break;
        case 1:
            fuzz_pkcs8(rest);
            break;
        case 2:
            fuzz_envelope(keys, rest);
            break;
        case 3:
            fuzz_envelope_text(keys, rest);
            break;
        default:
            fuzz_round_trip(keys, rest);
            break;
    }
    return 0;
}
