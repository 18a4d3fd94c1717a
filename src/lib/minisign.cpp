/*
 * Parses minisign public keys and signatures from text and checks data against them with
 * libsodium's Ed25519 functions. The text overload of minisign_verify parses both inputs and hands
 * the results to the structured overload. Parsing unwraps an optional outer base64 layer, splits
 * the text into lines and decodes fixed-size binary records from them. Verification goes from the
 * key id to the data's signature to the trusted comment's signature, and the first failure ends it
 * with an error.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace lumetta {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready() {
    // sodium_init returns 0 on the first start, 1 when already started and -1 on failure, so 0 and
    // 1 both count as ready. The static keeps the first outcome for the life of the process.
    static bool const ready = sodium_init() >= 0;
    return ready;
}

// Strict standard base64 with padding; the whole text must be used.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // Room for three bytes per four characters plus three for an incomplete last group: the 56
    // characters of a key line get 45 bytes and use 42. The vector is cut to the real length after
    // decoding.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    char const* end = nullptr;
    // Because an end pointer is passed, libsodium stops at the first foreign character without
    // failing. Comparing that pointer with the end of the text is what rejects trailing junk.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// Splits at line feeds and drops one carriage return before each, so "a\r\nb\n" gives "a" and "b"
// with no empty line after the last feed. The views point into the caller's text, which must
// outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto newline = text.find('\n');
        auto line = text.substr(0, newline);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The configuration carries files as base64 of their text; a file's own text starts with its comment.
std::string file_text(std::string_view text) {
    if (starts_with(text, kUntrustedPrefix)) return std::string(text);
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' '))
        trimmed.remove_suffix(1);
    // The decoded form counts only when it starts with the untrusted comment. A bare key line is
    // valid base64 too, but decodes to binary, so it falls through and is returned unchanged.
    if (auto decoded = decode_base64(trimmed)) {
        std::string inner(decoded->begin(), decoded->end());
        if (starts_with(inner, kUntrustedPrefix)) return inner;
    }
    return std::string(text);
}

// The 42 bytes are a two-byte algorithm mark, the 8-byte key id and the 32-byte Ed25519 key, hence
// the copy offsets 2 and 10.
Result<MinisignPublicKey> decode_key_line(std::string_view line) {
    auto bytes = decode_base64(line);
    if (!bytes || bytes->size() != 42)
        return make_error("invalid minisign public key: the key line is not 42 bytes of base64");
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return make_error("invalid minisign public key: unsupported algorithm");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
    std::memcpy(key.key.data(), bytes->data() + 10, 32);
    return key;
}

}  // namespace

std::string minisign_key_id_text(std::array<std::uint8_t, 8> const& key_id) {
    std::string out;
    char digits[3];
    // The id is stored with its lowest byte first, so printing runs from index 7 down: the bytes
    // 01 00 00 00 00 00 00 00 give 0000000000000001.
    for (int i = 7; i >= 0; --i) {
        std::snprintf(digits, sizeof digits, "%02X", key_id[static_cast<std::size_t>(i)]);
        out += digits;
    }
    return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    // Must stay alive while the lines are used, since they are views into it.
    std::string const whole = file_text(text);
    auto lines = split_lines(whole);
    if (lines.empty()) return make_error("invalid minisign public key: empty");
    if (starts_with(lines[0], kUntrustedPrefix)) {
        if (lines.size() < 2) return make_error("invalid minisign public key: the key line is missing");
        return decode_key_line(lines[1]);
    }
    return decode_key_line(lines[0]);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    std::string const whole = file_text(text);
    auto lines = split_lines(whole);
    if (lines.size() < 4 || !starts_with(lines[0], kUntrustedPrefix))
        return make_error("invalid minisign signature: expected four lines starting with an untrusted comment");
    // The 74 bytes are the two-byte algorithm mark, the 8-byte key id and the 64-byte signature.
    // The mark's second letter alone selects whether the hash or the file itself was signed.
    auto sig = decode_base64(lines[1]);
    if (!sig || sig->size() != 74) return make_error("invalid minisign signature: the signature line is not 74 bytes");
    MinisignSignature out;
    if ((*sig)[0] == 'E' && (*sig)[1] == 'D')
        out.prehashed = true;
    else if ((*sig)[0] == 'E' && (*sig)[1] == 'd')
        out.prehashed = false;
    else
        return make_error("invalid minisign signature: unsupported algorithm");
    std::memcpy(out.key_id.data(), sig->data() + 2, 8);
    std::memcpy(out.signature.data(), sig->data() + 10, 64);
    if (!starts_with(lines[2], kTrustedPrefix))
        return make_error("invalid minisign signature: the trusted comment is missing");
    // The prefix, including its space, is cut off because the global signature covers only the
    // comment's own text.
    out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64)
        return make_error("invalid minisign signature: the trusted comment's signature is not 64 bytes");
    std::memcpy(out.global_signature.data(), global->data(), 64);
    return out;
}

Result<void> minisign_verify(MinisignPublicKey const& key, MinisignSignature const& signature, std::string_view data) {
    if (!sodium_ready()) return make_error("the cryptography library could not start");
    // A differing id gives an error that names both keys, instead of a bare mismatch from the
    // signature check.
    if (signature.key_id != key.key_id)
        return make_error("the signature was made with key " + minisign_key_id_text(signature.key_id) +
                          ", not with the trusted key " + minisign_key_id_text(key.key_id));
    auto const* bytes = reinterpret_cast<unsigned char const*>(data.data());
    int verified;
    if (signature.prehashed) {
        // crypto_generichash_BYTES_MAX is 64, the BLAKE2b-512 length that the prehashed form
        // signs; a shorter hash would never verify.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, bytes, data.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash, sizeof hash, key.key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(), bytes, data.size(), key.key.data());
    }
    if (verified != 0) return make_error("the signature does not match the file");
    // Rebuilds the signed message: the 64 raw signature bytes followed directly by the comment.
    // This ties the comment to this signature, so one taken from another signature fails.
    std::string global(signature.signature.begin(), signature.signature.end());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<unsigned char const*>(global.data()), global.size(),
                                    key.key.data()) != 0)
        return make_error("the signature's trusted comment does not verify");
    return {};
}

Result<void> minisign_verify(std::string_view public_key, std::string_view signature, std::string_view data) {
    auto key = TRY(parse_minisign_public_key(public_key));
    auto parsed = TRY(parse_minisign_signature(signature));
    return minisign_verify(key, parsed, data);
}

}  // namespace lumetta
