#pragma once

#include "result.h"
#include "secret_bytes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// Strict standard base64 (RFC 4648, "+" and "/"): "=" padding required and canonical, no
// whitespace, and the unused bits of the last symbol zero. One text decodes one way only.
Result<std::vector<unsigned char>> base64_decode(std::string_view text);
// The same, into bytes that are wiped when dropped (private keys).
Result<SecretBytes> base64_decode_secret(std::string_view text);

// Standard alphabet with padding.
std::string base64_encode(unsigned char const* data, std::size_t size);
// URL alphabet ("-" and "_") without padding.
std::string base64url_encode_unpadded(unsigned char const* data, std::size_t size);

}  // namespace lumetta
