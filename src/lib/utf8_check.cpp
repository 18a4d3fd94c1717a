/*
 * Validates UTF-8 in one forward pass and words the first fault it meets. The lead byte fixes the
 * sequence's width and narrows the range of the second byte; later bytes need only be
 * continuations. Input that ends too early is reported apart from input that is wrong.
 */
#include "utf8_check.h"

namespace lumetta {

namespace {

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
    auto const* p = reinterpret_cast<unsigned char const*>(bytes.data());
    std::size_t const n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t width;
        unsigned char lo = 0x80, hi = 0xbf;  // allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms.
        if (c >= 0xc2 && c <= 0xdf) {
            width = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            width = 3;
            if (c == 0xe0) lo = 0xa0;  // overlong
            if (c == 0xed) hi = 0x9f;  // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            width = 4;
            if (c == 0xf0) lo = 0x90;  // overlong
            if (c == 0xf4) hi = 0x8f;  // above U+10FFFF
        } else {
            return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
        }
        // The invalid sequence's length is how many bytes were read before it went wrong.
        for (std::size_t k = 1; k < width; ++k) {
            if (i + k >= n) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
            unsigned char b = p[i + k];
            bool ok = k == 1 ? (b >= lo && b <= hi) : continuation(b);
            // For F0 9F 41 at index 0, 9F passes and 41 fails at k = 2, giving "invalid utf-8
            // sequence of 2 bytes from index 0".
            if (!ok) return "invalid utf-8 sequence of " + std::to_string(k) + " bytes from index " + std::to_string(i);
        }
        i += width;
    }
    return std::nullopt;
}

}  // namespace lumetta
