/*
 * Converts between bytes and base64 text, strictly on the way in. Both decoders first run check,
 * which validates the whole text and computes the exact output size, then allocate that size and
 * let decode_into fill it without further tests. Both encoders share one routine and differ only
 * in alphabet and padding.
 */
#include "base64.h"

#include <array>

namespace lumetta {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Lies outside the symbol values 0 to 63, so it can mark bytes that are not in the alphabet.
constexpr unsigned char kBad = 0xff;

constexpr std::array<unsigned char, 256> decode_table() {
    std::array<unsigned char, 256> table{};
    for (auto& v : table) v = kBad;
    // Only the standard alphabet is entered, so "-" and "_" from the URL form are refused when
    // decoding.
    for (unsigned i = 0; i < 64; ++i) table[static_cast<unsigned char>(kStandard[i])] = static_cast<unsigned char>(i);
    return table;
}

constexpr auto kDecode = decode_table();

Error decode_error(std::string const& why) { return make_error("invalid base64: " + why); }

// Checks the whole text and returns the decoded length. The messages name offsets only,
// never the text's characters: the text may be a private key.
Result<std::size_t> check(std::string_view text) {
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // "=" has no entry in the table, so it must be handled before the lookup or it would be
        // reported as a bad character.
        if (c == '=') {
            ++padding;
            continue;
        }
        if (kDecode[c] == kBad)
            return decode_error("the character at offset " + std::to_string(i) + " is not in the standard alphabet");
        if (padding > 0) return decode_error("data after padding at offset " + std::to_string(i));
    }
    if (padding > 2) return decode_error("too much padding");
    if (text.size() % 4 != 0)
        return decode_error("length " + std::to_string(text.size()) +
                            " is not a multiple of 4 (missing or surplus padding)");
    if (padding > 0) {
        // The index is valid because the length is now a nonzero multiple of 4 with one or two "="
        // at the end. In "TWE=" the last symbol E is 4, whose low two bits are zero; "TWF=" ends
        // in F, 5, and is refused.
        unsigned last = kDecode[static_cast<unsigned char>(text[text.size() - padding - 1])];
        unsigned unused_mask = padding == 2 ? 0x0f : 0x03;
        if (last & unused_mask) return decode_error("the unused bits of the last symbol are not zero");
    }
    // "TWE=" gives 4 / 4 * 3 - 1 = 2 bytes; empty text gives 0.
    return text.size() / 4 * 3 - padding;
}

// `text` has passed check(); `out` holds exactly its decoded length.
void decode_into(std::string_view text, unsigned char* out) {
    // Holds the bits not yet written, at most 12 at a time. For "TWE=", T and W (19, 22) make 12
    // bits: 0x4d is written and 4 bits stay; E adds 6, 0x61 is written and 2 zero bits are
    // dropped.
    unsigned acc = 0;
    int bits = 0;
    for (char ch : text) {
        if (ch == '=') break;
        acc = (acc << 6) | kDecode[static_cast<unsigned char>(ch)];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = static_cast<unsigned char>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
}

std::string encode(unsigned char const* data, std::size_t size, char const* alphabet, bool pad) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One leftover byte needs two symbols and two leftover bytes need three. Bytes 0x4d 0x61
    // become "TWE", then "=" if padded; the zero low bits of the last symbol are what check
    // requires.
    std::size_t rest = size - i;
    if (rest == 1) {
        unsigned v = unsigned(data[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

}  // namespace

Result<std::vector<unsigned char>> base64_decode(std::string_view text) {
    std::size_t size = TRY(check(text));
    std::vector<unsigned char> out(size);
    decode_into(text, out.data());
    return out;
}

Result<SecretBytes> base64_decode_secret(std::string_view text) {
    std::size_t size = TRY(check(text));
    SecretBytes out(size);
    decode_into(text, out.data());
    return out;
}

std::string base64_encode(unsigned char const* data, std::size_t size) { return encode(data, size, kStandard, true); }

std::string base64url_encode_unpadded(unsigned char const* data, std::size_t size) {
    return encode(data, size, kUrl, false);
}

}  // namespace lumetta
