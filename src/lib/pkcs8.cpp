/*
 * Extracts the 32-byte seed from a PKCS#8 Ed25519 private key by walking its DER elements in their
 * fixed order. read_element takes one element off the front of a Reader and returns its content as
 * another Reader, so nested structures are read by repeating the call on the result. Leftover
 * bytes at the checked levels are errors. The Readers only point into the caller's buffer, and the
 * seed is copied out at the end.
 */
#include "pkcs8.h"

#include <sodium.h>

#include <cstring>
#include <string>

namespace lumetta {

namespace {

// DER tags of a OneAsymmetricKey.
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctetString = 0x04;
constexpr unsigned char kOid = 0x06;
constexpr unsigned char kAttributes = 0xa0;  // [0] IMPLICIT, constructed
constexpr unsigned char kPublicKey = 0x81;   // [1] IMPLICIT BIT STRING, primitive

// 1.3.101.112 (id-Ed25519)
constexpr unsigned char kEd25519Oid[] = {0x2b, 0x65, 0x70};

Error parse_error(char const* why) { return make_error(std::string("invalid PKCS#8 Ed25519 key: ") + why); }

// A cursor over bytes it does not own: the current position and the number of bytes left.
struct Reader {
    unsigned char const* p;
    std::size_t n;

    bool empty() const { return n == 0; }
    bool next_is(unsigned char tag) const { return n > 0 && p[0] == tag; }
};

// Reads one element with the expected tag; definite, minimal lengths only.
Result<Reader> read_element(Reader& in, unsigned char tag, char const* what) {
    if (in.n < 2 || in.p[0] != tag) return parse_error(what);
    // A value below 0x80 is the length itself; otherwise its low seven bits count the length bytes
    // that follow.
    std::size_t length = in.p[1];
    std::size_t header = 2;
    if (length & 0x80) {
        std::size_t count = length & 0x7f;
        // A key document is far below 64 KiB: one or two length bytes are all DER can need here.
        if (count == 0 || count > 2 || in.n < 2 + count) return parse_error("bad DER length");
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | in.p[2 + i];
        // DER demands the shortest form: 81 80 is accepted as 128, while 81 20 must be written as
        // 20, and 82 00 ff as 81 ff.
        if (length < 0x80 || (count == 2 && length < 0x100)) return parse_error("non-minimal DER length");
        header += count;
    }
    // The header is known to fit by now, so the subtraction cannot wrap. The cursor moves only
    // after this check, so a failed read leaves it where it was.
    if (in.n - header < length) return parse_error("truncated document");
    Reader content{in.p + header, length};
    in.p += header + length;
    in.n -= header + length;
    return content;
}

}  // namespace

Result<SecretBytes> ed25519_seed_from_pkcs8(unsigned char const* der, std::size_t size) {
    Reader doc{der, size};
    Reader key = TRY(read_element(doc, kSequence, "not a DER sequence"));
    if (!doc.empty()) return parse_error("trailing bytes after the document");

    Reader version = TRY(read_element(key, kInteger, "missing version"));
    // The stored number is one less than the version's name: 0 is version 1 and 1 is version 2.
    if (version.n != 1 || version.p[0] > 1) return parse_error("unsupported version");
    bool const v2 = version.p[0] == 1;

    Reader algorithm = TRY(read_element(key, kSequence, "missing algorithm identifier"));
    Reader oid = TRY(read_element(algorithm, kOid, "missing algorithm identifier"));
    if (oid.n != sizeof kEd25519Oid || std::memcmp(oid.p, kEd25519Oid, oid.n) != 0)
        return parse_error("not an Ed25519 key (algorithm 1.3.101.112 expected)");
    if (!algorithm.empty()) return parse_error("Ed25519 takes no algorithm parameters");

    // The key is an octet string inside another: 04 22 wraps 04 20 and the 32 seed bytes.
    Reader outer = TRY(read_element(key, kOctetString, "missing private key"));
    Reader seed = TRY(read_element(outer, kOctetString, "missing inner private key"));
    if (!outer.empty()) return parse_error("trailing bytes after the private key");
    // Must come before the key derivation below, which reads 32 bytes from the seed whatever its
    // length.
    if (seed.n != kEd25519SeedSize) return parse_error("the private key must be 32 bytes");

    // Optional attributes are stepped over without looking at their content.
    if (key.next_is(kAttributes)) TRY(read_element(key, kAttributes, "bad attributes"));
    if (key.next_is(kPublicKey)) {
        if (!v2) return parse_error("a version 1 document carries no public key");
        Reader bits = TRY(read_element(key, kPublicKey, "bad public key"));
        // A bit string starts with its count of unused bits, which must be 0 here, so the content
        // is 33 bytes and the key starts at the second.
        if (bits.n != 1 + crypto_sign_PUBLICKEYBYTES || bits.p[0] != 0) return parse_error("bad public key");
        unsigned char derived[crypto_sign_PUBLICKEYBYTES];
        SecretBytes expanded(crypto_sign_SECRETKEYBYTES);
        crypto_sign_seed_keypair(derived, expanded.data(), seed.p);
        if (std::memcmp(derived, bits.p + 1, sizeof derived) != 0)
            return parse_error("the public key does not belong to the private key");
    }
    if (!key.empty()) return parse_error("unexpected data after the private key");
    return SecretBytes(seed.p, seed.n);
}

}  // namespace lumetta
