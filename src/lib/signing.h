#pragma once

#include "key_state.h"
#include "result.h"

#include <string>
#include <string_view>

namespace lumetta {

inline constexpr char const* kSigningKeyNotLoaded = "signing key not loaded";

// Decodes and parses the key first; the loaded key is replaced only once the new one is whole.
Result<void> load_signing_key(SigningState& state, std::string_view pkcs8_b64);

// The Ed25519 signature of the payload's bytes exactly as given, as 86 characters of
// unpadded base64url.
Result<std::string> sign_payload(SigningState& state, std::string_view payload);

// Empties the state; the key's bytes are wiped.
void drop_signing_key(SigningState& state);

}  // namespace lumetta
