#pragma once

#include "secret_bytes.h"

#include <mutex>
#include <optional>

namespace lumetta {

// The identity's two secret keys while they are loaded. Each record has its own mutex; no code
// holds both at once.

struct SigningState {
    std::mutex mutex;
    // libsodium's 64-byte Ed25519 secret key (seed ‖ public key), when one is loaded.
    std::optional<SecretBytes> secret_key;
};

struct EncryptionState {
    std::mutex mutex;
    // The 32-byte X25519 secret key, when one is loaded.
    std::optional<SecretBytes> secret_key;
};

}  // namespace lumetta
