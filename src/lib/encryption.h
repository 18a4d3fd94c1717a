#pragma once

#include "key_state.h"
#include "result.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lumetta {

inline constexpr char const* kEncryptionKeyNotLoaded = "encryption key not loaded";
inline constexpr char const* kEncryptionKeySize = "encryption key must be 32 bytes";
inline constexpr char const* kRecipientKeySize = "recipient public key must be 32 bytes";
inline constexpr char const* kSenderKeySize = "sender public key must be 32 bytes";
inline constexpr char const* kMalformedEnvelope = "malformed DM envelope";

// Envelope: nonce ‖ Poly1305 tag ‖ XSalsa20 ciphertext of the plaintext's bytes.
inline constexpr std::size_t kDmNonceSize = 24;
inline constexpr std::size_t kDmTagSize = 16;

// Fills a buffer with nonce bytes; the process uses the operating system's random source.
using NonceSource = std::function<void(unsigned char* out, std::size_t size)>;
NonceSource os_random();

// Decodes and checks the key first; the loaded key is replaced only once the new one is whole.
Result<void> load_encryption_key(EncryptionState& state, std::string_view raw_b64);

// Seals `plaintext` for the recipient; answers the envelope as padded standard base64.
Result<std::string> encrypt_dm(EncryptionState& state, std::string_view recipient_public_key_b64,
                               std::string_view plaintext, NonceSource const& nonce = os_random());

// Opens an envelope from the sender; answers its text, which must be UTF-8.
Result<std::string> decrypt_dm(EncryptionState& state, std::string_view sender_public_key_b64,
                               std::string_view envelope_b64);

// Empties the state; the key's bytes are wiped.
void drop_encryption_key(EncryptionState& state);

}  // namespace lumetta
