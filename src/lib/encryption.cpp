/*
 * Seals and opens messages between two X25519 key pairs with libsodium's box functions, using the
 * secret key kept in the EncryptionState that is passed in. Until load_encryption_key has
 * succeeded, and again after drop_encryption_key, encrypt_dm and decrypt_dm only answer the
 * not-loaded error. Both hold the state's mutex from that check to their end, so the key can't be
 * replaced or wiped while it is in use.
 */
#include "encryption.h"

#include "base64.h"
#include "utf8_check.h"

#include <sodium.h>

#include <mutex>
#include <vector>

// The header gives these sizes as plain numbers without including sodium.h; a mismatch stops the
// build instead of shifting the envelope's offsets.
static_assert(lumetta::kDmNonceSize == crypto_box_NONCEBYTES);
static_assert(lumetta::kDmTagSize == crypto_box_MACBYTES);

namespace lumetta {

namespace {

constexpr char const* kOpenFailed = "decryption failed: wrong keys or altered envelope";

// The per-call box key of our secret key and their public key; wiped when dropped.
Result<SecretBytes> shared_key(SecretBytes const& own_secret, std::vector<unsigned char> const& their_public) {
    SecretBytes key(crypto_box_BEFORENMBYTES);
    // This call takes no lengths and reads 32 bytes from each key, so both must have passed their
    // size checks. It fails for a public key of small order, whose shared secret would be all
    // zero.
    if (crypto_box_beforenm(key.data(), their_public.data(), own_secret.data()) != 0)
        return make_error("the public key gives no usable shared key");
    return key;
}

Result<std::vector<unsigned char>> decode_public_key(std::string_view b64, char const* wrong_size) {
    auto key = TRY(base64_decode(b64));
    if (key.size() != crypto_box_PUBLICKEYBYTES) return make_error(wrong_size);
    return key;
}

}  // namespace

NonceSource os_random() {
    return [](unsigned char* out, std::size_t size) { randombytes_buf(out, size); };
}

Result<void> load_encryption_key(EncryptionState& state, std::string_view raw_b64) {
    SecretBytes key = TRY(base64_decode_secret(raw_b64));
    if (key.size() != crypto_box_SECRETKEYBYTES) return make_error(kEncryptionKeySize);
    std::lock_guard lock(state.mutex);
    state.secret_key = std::move(key);  // the old key is wiped as it is replaced
    return {};
}

Result<std::string> encrypt_dm(EncryptionState& state, std::string_view recipient_public_key_b64,
                               std::string_view plaintext, NonceSource const& nonce) {
    std::lock_guard lock(state.mutex);
    if (!state.secret_key) return make_error(kEncryptionKeyNotLoaded);
    auto recipient = TRY(decode_public_key(recipient_public_key_b64, kRecipientKeySize));
    SecretBytes key = TRY(shared_key(*state.secret_key, recipient));

    // A 5-byte text gives 24 + 16 + 5 = 45 bytes: nonce at 0, tag at 24, ciphertext at 40. An
    // empty text still gives 40.
    std::vector<unsigned char> envelope(kDmNonceSize + kDmTagSize + plaintext.size());
    // The nonce goes in before sealing, because the box call reads it back from the front of the
    // envelope. It must not repeat for the same pair of keys.
    nonce(envelope.data(), kDmNonceSize);
    if (crypto_box_easy_afternm(envelope.data() + kDmNonceSize,
                                reinterpret_cast<unsigned char const*>(plaintext.data()), plaintext.size(),
                                envelope.data(), key.data()) != 0)
        return make_error("the message could not be sealed");
    return base64_encode(envelope.data(), envelope.size());
}

Result<std::string> decrypt_dm(EncryptionState& state, std::string_view sender_public_key_b64,
                               std::string_view envelope_b64) {
    std::lock_guard lock(state.mutex);
    if (!state.secret_key) return make_error(kEncryptionKeyNotLoaded);
    auto sender = TRY(decode_public_key(sender_public_key_b64, kSenderKeySize));
    auto envelope = TRY(base64_decode(envelope_b64));
    // The sizes are unsigned, so without this check the subtraction below would wrap around.
    if (envelope.size() < kDmNonceSize) return make_error(kMalformedEnvelope);
    SecretBytes key = TRY(shared_key(*state.secret_key, sender));

    // A remainder shorter than the tag fails authentication like any altered box.
    std::size_t const boxed = envelope.size() - kDmNonceSize;
    if (boxed < kDmTagSize) return make_error(kOpenFailed);
    // A 45-byte envelope has boxed = 21 and so 5 bytes of text.
    std::string plaintext(boxed - kDmTagSize, '\0');
    if (crypto_box_open_easy_afternm(reinterpret_cast<unsigned char*>(plaintext.data()), envelope.data() + kDmNonceSize,
                                     boxed, envelope.data(), key.data()) != 0)
        return make_error(kOpenFailed);
    if (auto bad = utf8_error(plaintext)) {
        sodium_memzero(plaintext.data(), plaintext.size());
        return make_error(*bad);
    }
    return plaintext;
}

void drop_encryption_key(EncryptionState& state) {
    std::lock_guard lock(state.mutex);
    state.secret_key.reset();
}

}  // namespace lumetta
