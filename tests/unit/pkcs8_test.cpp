/*
 * Feeds hand-built PKCS#8 documents, written as hex, to the parser that extracts an Ed25519 seed.
 * The parse helper turns the hex into bytes and hands them over. The accepted documents must yield
 * exactly the seed put in, and the refused ones must fail with one exact message each, so a
 * document stopped by the wrong check also fails the test.
 */
#include "lib/pkcs8.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

namespace lumetta {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes hex(std::string const& text) {
    // One byte more than needed, so that the empty document still has a buffer to point at; resize
    // then cuts to the decoded length.
    Bytes out(text.size() / 2 + 1);
    std::size_t size = 0;
    EXPECT_EQ(sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &size, nullptr), 0);
    out.resize(size);
    return out;
}

std::string const kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
std::string const kPublic = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// What WebCrypto's PKCS#8 export of an Ed25519 key looks like: 48 bytes, version 1.
std::string const kWebCryptoPrefix = "302e020100300506032b657004220420";

Result<SecretBytes> parse(std::string const& hex_text) {
    Bytes der = hex(hex_text);
    return ed25519_seed_from_pkcs8(der.data(), der.size());
}

TEST(Pkcs8, TakesTheSeedOfVersionOneAndTwoDocuments) {
    // The second byte is the length of what follows it and has to change with the contents: 0x2e
    // is 46 for the 48-byte document, 0x51 is 81 for 83 bytes, and 0x30 is 48 for 50 bytes.
    std::string const documents[] = {
        kWebCryptoPrefix + kSeed,
        // version 2 with the matching public key
        "3051020101300506032b657004220420" + kSeed + "812100" + kPublic,
        // version 1 with an (empty) attribute set
        "3030020100300506032b657004220420" + kSeed + "a000",
    };
    for (auto const& doc : documents) {
        auto seed = parse(doc);
        ASSERT_FALSE(seed.is_error()) << doc << ": " << seed.error();
        EXPECT_EQ(Bytes(seed.value().data(), seed.value().data() + seed.value().size()), hex(kSeed));
    }
}

TEST(Pkcs8, RefusesWhatIsNotAnEd25519Key) {
    // Changes the first byte from d7 to d6 and keeps the length, so only comparing the key with
    // the seed can refuse it.
    std::string const wrong_public = std::string(kPublic).replace(0, 2, "d6");
    struct Case {
        std::string hex;
        char const* error;
    };
    // Lengths are adjusted so that a document reaches the check it is meant for. The 31-byte key,
    // for example, has 0x2d = 45 outside and 0x1f = 31 inside, both correct, so its size is the
    // fault that remains. A new case needs the same care, or an earlier length check answers
    // first.
    Case const cases[] = {
        {"", "invalid PKCS#8 Ed25519 key: not a DER sequence"},
        {"31" + kWebCryptoPrefix.substr(2) + kSeed, "invalid PKCS#8 Ed25519 key: not a DER sequence"},
        {kWebCryptoPrefix + kSeed + "00", "invalid PKCS#8 Ed25519 key: trailing bytes after the document"},
        {kWebCryptoPrefix + kSeed.substr(2), "invalid PKCS#8 Ed25519 key: truncated document"},
        {"302e020102300506032b657004220420" + kSeed, "invalid PKCS#8 Ed25519 key: unsupported version"},
        // X25519 (1.3.101.110) in the same shape
        {"302e020100300506032b656e04220420" + kSeed,
         "invalid PKCS#8 Ed25519 key: not an Ed25519 key (algorithm 1.3.101.112 expected)"},
        {"3030020100300706032b65700500"
         "04220420" +
             kSeed,
         "invalid PKCS#8 Ed25519 key: Ed25519 takes no algorithm parameters"},
        {"302d020100300506032b657004210420" + kSeed.substr(2) + "", "invalid PKCS#8 Ed25519 key: truncated document"},
        {"302d020100300506032b65700421041f" + kSeed.substr(2),
         "invalid PKCS#8 Ed25519 key: the private key must be 32 bytes"},
        {"302f020100300506032b65700423042100" + kSeed, "invalid PKCS#8 Ed25519 key: the private key must be 32 bytes"},
        // indefinite and non-minimal lengths are not DER
        {"3080020100300506032b657004220420" + kSeed + "0000", "invalid PKCS#8 Ed25519 key: bad DER length"},
        {"30812e020100300506032b657004220420" + kSeed, "invalid PKCS#8 Ed25519 key: non-minimal DER length"},
        {"3051020100300506032b657004220420" + kSeed + "812100" + kPublic,
         "invalid PKCS#8 Ed25519 key: a version 1 document carries no public key"},
        {"3051020101300506032b657004220420" + kSeed + "812100" + wrong_public,
         "invalid PKCS#8 Ed25519 key: the public key does not belong to the private key"},
        {"3030020100300506032b657004220420" + kSeed + "0500",
         "invalid PKCS#8 Ed25519 key: unexpected data after the private key"},
    };
    for (auto const& c : cases) {
        auto seed = parse(c.hex);
        ASSERT_TRUE(seed.is_error()) << c.hex;
        // The full message is compared, since several cases differ only in which check refuses
        // them.
        EXPECT_EQ(seed.error(), c.error) << c.hex;
    }
}

}  // namespace
}  // namespace lumetta
