/*
 * Turns a base64 PKCS#8 key into a libsodium Ed25519 secret key held in the shared state, signs
 * payloads with it and drops it on request. Loading must come before signing, which otherwise
 * returns an error. Access to the stored key goes through the state's mutex.
 */
#include "signing.h"

#include "base64.h"
#include "fatal.h"
#include "pkcs8.h"

#include <sodium.h>

#include <mutex>

namespace lumetta {

Result<void> load_signing_key(SigningState& state, std::string_view pkcs8_b64) {
    SecretBytes der = TRY(base64_decode_secret(pkcs8_b64));
    SecretBytes seed = TRY(ed25519_seed_from_pkcs8(der.data(), der.size()));
    SecretBytes secret_key(crypto_sign_SECRETKEYBYTES);
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(public_key, secret_key.data(), seed.data());

    // Decoding and derivation are done before locking, so signers wait only for the move.
    std::lock_guard lock(state.mutex);
    state.secret_key = std::move(secret_key);  // the old key is wiped as it is replaced
    return {};
}

Result<std::string> sign_payload(SigningState& state, std::string_view payload) {
    // Held through the signing, so a concurrent load or drop cannot wipe the key while it is in
    // use.
    std::lock_guard lock(state.mutex);
    if (!state.secret_key) return make_error(kSigningKeyNotLoaded);
    unsigned char signature[crypto_sign_BYTES];
    if (crypto_sign_detached(signature, nullptr, reinterpret_cast<unsigned char const*>(payload.data()), payload.size(),
                             state.secret_key->data()) != 0) {
        // Signing with a well-formed key cannot fail: a failure means the process is broken.
        fatal("signature operation failed");
    }
    return base64url_encode_unpadded(signature, sizeof signature);
}

void drop_signing_key(SigningState& state) {
    std::lock_guard lock(state.mutex);
    state.secret_key.reset();
}

}  // namespace lumetta
