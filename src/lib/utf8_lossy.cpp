/*
 * Repairs text by walking it one scalar or one invalid subpart at a time. The sign of
 * utf8_scalar_length tells the loop which it met, and the magnitude how far to move; it is never
 * zero, so the loop always advances.
 */
#include "utf8_lossy.h"

namespace lumetta {

// `pos` must be inside `bytes`, as the lead byte is read unchecked.
int utf8_scalar_length(std::string_view bytes, std::size_t pos) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = at(pos);
    if (lead < 0x80) return 1;
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    int length = 1;
    for (int i = 0; i < need; ++i) {
        std::size_t next = pos + static_cast<std::size_t>(length);
        if (next >= bytes.size()) return -length;
        unsigned char c = at(next);
        // The offending byte is not counted, so it is examined afresh as a possible lead: E2 82 41
        // gives -2, then "A" survives after one U+FFFD.
        if (c < lo || c > hi) return -length;
        lo = 0x80;
        hi = 0xBF;
        ++length;
    }
    return length;
}

std::string utf8_lossy_subparts(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        int length = utf8_scalar_length(bytes, pos);
        if (length > 0) {
            out.append(bytes.substr(pos, static_cast<std::size_t>(length)));
            pos += static_cast<std::size_t>(length);
        } else {
            out.append("\xEF\xBF\xBD");
            pos += static_cast<std::size_t>(-length);
        }
    }
    return out;
}

}  // namespace lumetta
