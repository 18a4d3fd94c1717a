#include "assets.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

namespace lumetta {
namespace {

std::string hash_text(std::string const& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    char b64[64];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return std::string("'sha256-") + b64 + "'";
}

TEST(Assets, LookupOrderAndFallback) {
    struct Case {
        char const* request;
        char const* served;
        bool fallback;
    };
    Case const cases[] = {
        {"/", "/index.html", false},
        {"", "/index.html", false},
        {"/index.html", "/index.html", false},
        {"/splash", "/splash.html", false},
        {"/splash.html", "/splash.html", false},
        {"/no/such/page", "/index.html", true},
        {"/no-such.js", "/index.html", true},
    };
    for (auto const& c : cases) {
        auto resolved = assets::resolve(c.request);
        ASSERT_NE(resolved.asset, nullptr) << c.request;
        EXPECT_STREQ(resolved.asset->key, c.served) << c.request;
        EXPECT_EQ(resolved.fallback, c.fallback) << c.request;
    }
}

TEST(Assets, EveryStoredValueDecompressesToItsSize) {
    std::set<std::string> keys;
    for (auto const& asset : assets::stored_assets()) {
        EXPECT_TRUE(keys.insert(asset.key).second) << asset.key;
        EXPECT_EQ(asset.key[0], '/');
        EXPECT_LE(asset.offset + asset.stored_size, assets::blob_size());
        auto bytes = assets::decompress(asset);
        ASSERT_TRUE(bytes.has_value()) << asset.key;
        EXPECT_EQ(bytes->size(), asset.size) << asset.key;
    }
}

TEST(Assets, CompressedFormatsAreStoredAsTheyAre) {
    std::size_t fonts = 0;
    for (auto const& asset : assets::stored_assets()) {
        std::string_view const key = asset.key;
        bool const font = key.ends_with(".woff2");
        EXPECT_EQ(asset.brotli, !font) << key;
        if (!font) continue;
        ++fonts;
        EXPECT_EQ(asset.stored_size, asset.size) << key;
        auto bytes = assets::decompress(asset);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_EQ(bytes->substr(0, 4), "wOF2") << key;
    }
    EXPECT_GT(fonts, 0u);
}

TEST(Assets, ScriptHashesMatchTheServedBytes) {
    std::size_t scripts = 0;
    for (auto const& asset : assets::stored_assets()) {
        std::string key = asset.key;
        if (key.size() > 3 && key.substr(key.size() - 3) == ".js") ++scripts;
    }
    std::size_t hashes = 0;
    for (auto const* const* pair = assets::script_hash_pairs(); pair[0]; pair += 2) {
        ++hashes;
        auto served = assets::serve(pair[0]);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(hash_text(served->bytes), pair[1]) << pair[0];
        EXPECT_EQ(std::string(pair[1]).size(), 53u);
        EXPECT_EQ(served->mime, "text/javascript");
    }
    EXPECT_EQ(hashes, scripts);
    EXPECT_GT(hashes, 0u);
}

TEST(Assets, MimeTypes) {
    struct Case {
        char const* key;
        std::string bytes;
        char const* mime;
    };
    Case const cases[] = {
        {"/a.html", "", "text/html"},
        {"/a.js", "", "text/javascript"},
        {"/a.css", "", "text/css"},
        {"/wasm/audio-native.wasm", "", "application/wasm"},
        {"/f.woff2", "", "font/woff2"},
        {"/f.woff", "", "font/woff"},
        {"/favicon.ico", "", "image/x-icon"},
        {"/i.svg", "", "image/svg+xml"},
        {"/m.json", "", "application/json"},
        {"/LICENSE", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
        {"/data", "\x89PNG....", "image/png"},
        {"/raw", "zzz", "application/octet-stream"},
    };
    for (auto const& c : cases) EXPECT_EQ(assets::mime_for(c.key, c.bytes), c.mime) << c.key;
}

}  // namespace
}  // namespace lumetta
