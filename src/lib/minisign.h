#pragma once

#include "result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumetta {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true;  // "ED": the file's BLAKE2b-512 hash is signed; "Ed": the file itself
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};  // over signature ‖ trusted comment
};

// Accepts the public key file's text, standard base64 of that text, or the bare key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Accepts the signature file's text or standard base64 of that text.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks the key id, the signature of `data` and the trusted comment's signature.
Result<void> minisign_verify(MinisignPublicKey const& key, MinisignSignature const& signature, std::string_view data);

// Parses both texts and verifies `data`.
Result<void> minisign_verify(std::string_view public_key, std::string_view signature, std::string_view data);

// The key id as minisign shows it: 16 upper-case hex digits of the little-endian number.
std::string minisign_key_id_text(std::array<std::uint8_t, 8> const& key_id);

}  // namespace lumetta
