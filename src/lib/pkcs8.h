#pragma once

#include "result.h"
#include "secret_bytes.h"

#include <cstddef>

namespace lumetta {

inline constexpr std::size_t kEd25519SeedSize = 32;

// The 32-byte seed of an Ed25519 private key from its PKCS#8 document (RFC 8410 in DER, version 1
// as WebCrypto exports it, or version 2 with the public key, which must then match the seed).
Result<SecretBytes> ed25519_seed_from_pkcs8(unsigned char const* der, std::size_t size);

}  // namespace lumetta
