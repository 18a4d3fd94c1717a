/*
 * Checks signature verification against signatures made by a signing tool, with two key pairs
 * generated for each test. The fixture writes a package file and keeps the same bytes in memory:
 * the keys sign the file, while minisign_verify gets the bytes. One test goes through the accepted
 * forms of key and signature, one through forgeries that are well formed but wrong, and one
 * through texts the parsers must refuse. The last parses the public key compiled into the
 * configuration.
 */
#include "lib/minisign.h"

#include "app_config.h"

#include "../support/minisign_keys.h"
#include "../support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace lumetta {
namespace {

std::string base64(std::string const& text) {
    // The encoded length counts the terminating NUL: 3 bytes of text give 4 characters and a size
    // of 5. Left in, that NUL would become part of the string handed to the parsers.
    std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<unsigned char const*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

// Replaces line `index` (0-based) of a file's text.
std::string with_line(std::string const& text, std::size_t index, std::string const& line) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // at() throws for an index past the last line, so a text with fewer lines than expected stops
    // the test instead of passing unchanged.
    lines.at(index) = line;
    std::string out;
    for (auto const& l : lines) out += l + "\n";
    return out;
}

class Minisign : public ::testing::Test {
protected:
    void SetUp() override {
        keys = testing::MinisignKeys::generate(scratch.path(), "release");
        other = testing::MinisignKeys::generate(scratch.path(), "other");
        package = scratch / "lumetta_4.13.0_amd64.deb";
        // The contents hold a NUL and bytes that are not UTF-8, so verification has to go by
        // length. The last piece needs its explicit length of 3, since as a C string it would end
        // at its first byte. The total is 24 + 4096 + 3 = 4123 bytes.
        contents = std::string("!<arch>\ndebian-binary   ") + std::string(4096, '\x5a') + std::string("\0\x01\xff", 3);
        testing::write_text(package, contents);
    }

    testing::ScratchDir scratch;
    // Two independent pairs in one directory, kept apart by name; `other` plays the signer that is
    // not trusted.
    testing::MinisignKeys keys, other;
    std::filesystem::path package;
    std::string contents;
};

TEST_F(Minisign, AcceptsWhatTheToolSigned) {
    auto signature = keys.sign(package, "timestamp:1700000000\tfile:lumetta_4.13.0_amd64.deb");
    auto legacy_file = scratch / "legacy.bin";
    testing::write_text(legacy_file, contents);
    // The third argument asks for the older form, which signs the file's bytes themselves and not
    // their hash.
    auto legacy = keys.sign(legacy_file, "legacy", true);
    auto pub = keys.public_text();

    struct Case {
        char const* what;
        std::string key, signature;
    };
    // The bare key line is 56 characters because it encodes 42 bytes: 2 of algorithm, 8 of key id
    // and 32 of key.
    Case const cases[] = {
        {"file texts", pub, signature},
        {"both as base64, as the configuration and the manifest carry them", base64(pub), base64(signature)},
        {"the bare key line", pub.substr(pub.find('\n') + 1, 56), signature},
        {"CRLF line ends", pub,
         [&] {
             std::string crlf;
             for (char c : signature) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
        {"legacy (not prehashed) signature", pub, legacy},
    };
    for (auto const& c : cases) {
        auto verified = minisign_verify(c.key, c.signature, contents);
        EXPECT_FALSE(verified.is_error()) << c.what << ": " << verified.error();
    }
    auto parsed = parse_minisign_signature(signature);
    ASSERT_FALSE(parsed.is_error());
    EXPECT_TRUE(parsed.value().prehashed);
    EXPECT_EQ(parsed.value().trusted_comment, "timestamp:1700000000\tfile:lumetta_4.13.0_amd64.deb");
    // Both forms verify above, so this flag is what shows that the two signatures really differ in
    // kind.
    EXPECT_FALSE(parse_minisign_signature(legacy).value().prehashed);
}

TEST_F(Minisign, RejectsTamperingAndOtherKeys) {
    auto signature = keys.sign(package, "release 4.13.0");
    auto pub = keys.public_text();
    auto by_other = other.sign(package, "release 4.13.0");

    // The other key's public key with this key's id: the id check passes, the signature must not.
    auto key = parse_minisign_public_key(pub).value();
    auto other_key = parse_minisign_public_key(other.public_text()).value();
    other_key.key_id = key.key_id;

    auto tampered = contents;
    // Flips one bit inside the run of 0x5a bytes, making it 0x5b; the length stays the same, so
    // only the signature can tell.
    tampered[100] ^= 1;
    auto sig_lines = with_line(signature, 2, "trusted comment: release 4.13.1");
    auto comment_forged = with_line(sig_lines, 3, base64(std::string(64, 'x')));
    struct Case {
        char const* what;
        Result<void> result;
        std::string error;
    };
    Case const cases[] = {
        {"tampered file", minisign_verify(pub, signature, tampered), "the signature does not match the file"},
        {"truncated file", minisign_verify(pub, signature, contents.substr(0, contents.size() - 1)),
         "the signature does not match the file"},
        {"signed by another key", minisign_verify(pub, by_other, contents),
         "the signature was made with key " + minisign_key_id_text(parse_minisign_signature(by_other).value().key_id) +
             ", not with the trusted key " + minisign_key_id_text(key.key_id)},
        {"another key under this key's id",
         minisign_verify(other_key, parse_minisign_signature(signature).value(), contents),
         "the signature does not match the file"},
        {"edited trusted comment", minisign_verify(pub, sig_lines, contents),
         "the signature's trusted comment does not verify"},
        {"forged comment signature", minisign_verify(pub, comment_forged, contents),
         "the signature's trusted comment does not verify"},
    };
    for (auto const& c : cases) {
        // Asserted, not expected, because the next line reads the error, which exists only on
        // failure.
        ASSERT_TRUE(c.result.is_error()) << c.what;
        EXPECT_EQ(c.result.error(), c.error) << c.what;
    }
}

TEST_F(Minisign, MalformedTextsAreRefused) {
    auto signature = keys.sign(package, "x");
    auto pub = keys.public_text();
    std::string sig_line = signature.substr(signature.find('\n') + 1);
    sig_line = sig_line.substr(0, sig_line.find('\n'));
    // The signature line decodes to 74 bytes: 2 of algorithm, 8 of key id and 64 of signature. In
    // base64 that is 100 characters ending in one '=', which is the character the unpadded case
    // cuts off.
    auto decoded_sig = std::string(74, '\0');
    std::size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(decoded_sig.data()), 74, sig_line.data(), sig_line.size(),
                      nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    auto unknown_algorithm = decoded_sig;
    // Only the second algorithm byte changes; length and encoding stay right, so the refusal must
    // come from the algorithm check.
    unknown_algorithm[1] = 'X';

    struct Case {
        char const* what;
        std::string signature;
    };
    Case const signatures[] = {
        {"empty", ""},
        {"no comment line", signature.substr(signature.find('\n') + 1)},
        {"signature line not base64", with_line(signature, 1, "not base64!")},
        {"signature line unpadded", with_line(signature, 1, sig_line.substr(0, sig_line.size() - 1))},
        {"short signature", with_line(signature, 1, base64(decoded_sig.substr(0, 70)))},
        {"unknown algorithm", with_line(signature, 1, base64(unknown_algorithm))},
        {"trusted comment missing", with_line(signature, 2, "comment: x")},
        {"global signature short", with_line(signature, 3, base64(std::string(63, 'a')))},
    };
    for (auto const& c : signatures) {
        auto parsed = parse_minisign_signature(c.signature);
        ASSERT_TRUE(parsed.is_error()) << c.what;
        // rfind with position 0 matches only at the start, so this pins the prefix and leaves the
        // rest of the message free.
        EXPECT_EQ(parsed.error().rfind("invalid minisign signature: ", 0), 0u) << c.what << ": " << parsed.error();
    }
    // In turn: no text, a key line of only 3 bytes, a comment without a key line, and 2 + 40 = 42
    // bytes, the right length under an unknown algorithm.
    for (std::string const& key : {std::string(""), with_line(pub, 1, "AAAA"), std::string("untrusted comment: only\n"),
                                   with_line(pub, 1, base64("Xd" + std::string(40, 'k')))}) {
        auto parsed = parse_minisign_public_key(key);
        ASSERT_TRUE(parsed.is_error()) << key;
        EXPECT_EQ(parsed.error().rfind("invalid minisign public key: ", 0), 0u) << parsed.error();
    }
}

TEST(MinisignConfig, TheCompiledInKeyIsAMinisignKey) {
    auto config = config::build_app_config();
    auto key = parse_minisign_public_key(config.updater.pubkey);
    ASSERT_FALSE(key.is_error()) << key.error();
    // Much longer than the 56 characters of a bare key line: the configuration carries the encoded
    // text of the key file.
    EXPECT_EQ(config.updater.pubkey.size(), 152u);
}

}  // namespace
}  // namespace lumetta
