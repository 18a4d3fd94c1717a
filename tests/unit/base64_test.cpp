/*
 * Tests a strict base64 codec that accepts exactly one text for each byte sequence. Fixed tables
 * cover good texts and the exact error for each bad form, and the decoder for secrets must give
 * the same errors. Beyond the tables, the decoder is compared with libsodium on every short text
 * over a small alphabet, and random bytes are sent through encoding and back.
 */
#include "lib/base64.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <string>
#include <vector>

namespace lumetta {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(Base64, DecodesCanonicalText) {
    struct Case {
        char const* text;
        Bytes bytes;
    };
    Case const cases[] = {
        {"", {}},
        {"AA==", {0x00}},
        {"AAA=", {0x00, 0x00}},
        {"AAAA", {0x00, 0x00, 0x00}},
        {"/+8=", {0xff, 0xef}},
        {"Zm9vYmFy", {'f', 'o', 'o', 'b', 'a', 'r'}},
        {"Zm9vYg==", {'f', 'o', 'o', 'b'}},
    };
    for (auto const& c : cases) {
        auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded.is_error()) << c.text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), c.bytes) << c.text;
        // Encoding back must give the same text, which ties both directions to the one canonical
        // form.
        EXPECT_EQ(base64_encode(c.bytes.data(), c.bytes.size()), c.text);
    }
}

TEST(Base64, RefusesEveryNonCanonicalForm) {
    struct Case {
        std::string text;
        char const* error;
    };
    // The errors have an order. "AAA==" is reported for its length, but "AA===" has the same
    // length and is reported for its padding, and "AA==\n" for its last character. In "AB==", B is
    // 000001 and only its top two bits belong to the byte, so the low four must be zero but are
    // 0001. In "AAB=" the low two bits are unused and are 01.
    Case const cases[] = {
        {"AA", "invalid base64: length 2 is not a multiple of 4 (missing or surplus padding)"},
        {"AAA", "invalid base64: length 3 is not a multiple of 4 (missing or surplus padding)"},
        {"AAA==", "invalid base64: length 5 is not a multiple of 4 (missing or surplus padding)"},
        {"AA===", "invalid base64: too much padding"},
        {"A===", "invalid base64: too much padding"},
        {"====", "invalid base64: too much padding"},
        {"AA=A", "invalid base64: data after padding at offset 3"},
        {"AA==AAAA", "invalid base64: data after padding at offset 4"},
        {"AB==", "invalid base64: the unused bits of the last symbol are not zero"},
        {"AAB=", "invalid base64: the unused bits of the last symbol are not zero"},
        {"AB-_", "invalid base64: the character at offset 2 is not in the standard alphabet"},
        {"AAAA\nAAAA", "invalid base64: the character at offset 4 is not in the standard alphabet"},
        {"AAAA\r\n", "invalid base64: the character at offset 4 is not in the standard alphabet"},
        {" AAAA", "invalid base64: the character at offset 0 is not in the standard alphabet"},
        {"AA==\n", "invalid base64: the character at offset 4 is not in the standard alphabet"},
        {std::string("AA\0=", 4), "invalid base64: the character at offset 2 is not in the standard alphabet"},
        {"AA\xc3\xa9", "invalid base64: the character at offset 2 is not in the standard alphabet"},
    };
    for (auto const& c : cases) {
        auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded.is_error()) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
        // Both decoders must agree on the message as well as on the refusal.
        auto secret = base64_decode_secret(c.text);
        ASSERT_TRUE(secret.is_error());
        EXPECT_EQ(secret.error(), c.error);
    }
}

TEST(Base64, UrlFormHasNoPadding) {
    // The first three bytes split into the six-bit values 62, 63, 62, 63, the two symbols in which
    // the alphabets differ. The fourth byte leaves a remainder that shows the missing padding.
    Bytes const bytes = {0xfb, 0xff, 0xbf, 0x00};
    EXPECT_EQ(base64url_encode_unpadded(bytes.data(), bytes.size()), "-_-_AA");
    EXPECT_EQ(base64_encode(bytes.data(), bytes.size()), "+/+/AA==");
    // 63 of the 64 bytes give 84 characters and the last byte gives 2 more, so 86 without padding.
    unsigned char signature[64] = {};
    EXPECT_EQ(base64url_encode_unpadded(signature, sizeof signature).size(), 86u);
}

// libsodium's strict decoder is an independent judge of what counts as canonical.
bool sodium_accepts(std::string const& text, Bytes& out) {
    // The extra byte keeps the buffer non-empty for empty text. With no characters to ignore and
    // no end pointer, libsodium fails unless it can consume the whole text.
    out.assign(text.size() + 1, 0);
    std::size_t size = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    out.resize(size);
    return true;
}

TEST(Base64, AgreesWithLibsodiumOnEveryShortText) {
    // Twelve symbols chosen for the edge cases: A, Q, g and w have four zero low bits and may
    // stand before "==", B may not, and the others are the symbols of both alphabets, padding and
    // whitespace.
    std::string const symbols = "ABQgw+/=-_ \n";
    std::string text;
    Bytes expected;
    int accepted = 0;
    for (std::size_t length = 0; length <= 5; ++length) {
        std::size_t total = 1;
        for (std::size_t i = 0; i < length; ++i) total *= symbols.size();
        for (std::size_t n = 0; n < total; ++n) {
            text.clear();
            // Reads n as a base-12 number, lowest digit first, so each n gives a different text.
            // For length 2 and n = 14 the digits are 2 and 1, which gives "QB".
            for (std::size_t i = 0, k = n; i < length; ++i, k /= symbols.size()) text += symbols[k % symbols.size()];
            bool const ok = sodium_accepts(text, expected);
            auto decoded = base64_decode(text);
            ASSERT_EQ(!decoded.is_error(), ok) << '"' << text << '"';
            if (ok) {
                ++accepted;
                EXPECT_EQ(decoded.value(), expected) << text;
            }
        }
    }
    // Two decoders that refused everything would also agree, so a minimum of accepted texts is
    // required.
    EXPECT_GT(accepted, 100);
}

TEST(Base64, RoundTripsRandomBytes) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Sizes from 0
    // to 299 cover all three padding lengths many times.
    std::mt19937 random(7);
    for (std::size_t size = 0; size < 300; ++size) {
        Bytes bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        auto text = base64_encode(bytes.data(), bytes.size());
        EXPECT_EQ(base64_decode(text).value(), bytes);
    }
}

}  // namespace
}  // namespace lumetta
