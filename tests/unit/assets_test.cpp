/*
 * Tests the embedded web assets from lookup to delivery. Request paths resolve to stored entries,
 * and their bytes are then obtained whole, in pieces through a reader, or through a GLib input
 * stream, with the whole decompression as the reference for the other two. Damaged entries are
 * made by copying a good entry and changing its sizes or its brotli flag, and the readers must
 * report an error for them. Script hashes and MIME types are checked as well, since both depend on
 * the served content.
 */
#include "assets.h"
#include "shell/asset_stream.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <set>

namespace lumetta {
namespace {

// Builds a Content-Security-Policy hash source: the SHA-256 digest in padded base64, wrapped as
// 'sha256-...' with the single quotes included. The 32-byte digest becomes 44 characters plus a
// terminator, which fits the 64-byte buffer.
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
    // The fallback flag tells a real request for the index page from an unknown path that is
    // merely answered with it. Both "/" and "/no/such/page" serve /index.html, but only the second
    // sets the flag. A missing script falls back in the same way as a missing page.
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
        // insert reports false in second when the key was already there, so a duplicate key fails
        // here.
        EXPECT_TRUE(keys.insert(asset.key).second) << asset.key;
        EXPECT_EQ(asset.key[0], '/');
        // The stored range has to end inside the blob, or decompression would read past it.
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
        // Fonts are the only entries stored without brotli, because WOFF2 is already compressed
        // internally. The check runs both ways: a plain entry that is not a font fails too.
        EXPECT_EQ(asset.brotli, !font) << key;
        if (!font) continue;
        ++fonts;
        EXPECT_EQ(asset.stored_size, asset.size) << key;
        auto bytes = assets::decompress(asset);
        ASSERT_TRUE(bytes.has_value()) << key;
        // WOFF2 files begin with the signature "wOF2", so this shows that the bytes came through
        // unchanged.
        EXPECT_EQ(bytes->substr(0, 4), "wOF2") << key;
    }
    // Without this, the test would pass with no font stored and nothing checked.
    EXPECT_GT(fonts, 0u);
}

TEST(Assets, ScriptHashesMatchTheServedBytes) {
    std::size_t scripts = 0;
    for (auto const& asset : assets::stored_assets()) {
        std::string key = asset.key;
        if (key.size() > 3 && key.substr(key.size() - 3) == ".js") ++scripts;
    }
    std::size_t hashes = 0;
    // The pairs lie flat in one array as key, hash, key, hash, closed by a null key, so the loop
    // steps by two and tests only the key.
    for (auto const* const* pair = assets::script_hash_pairs(); pair[0]; pair += 2) {
        ++hashes;
        auto served = assets::serve(pair[0]);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(hash_text(served->bytes), pair[1]) << pair[0];
        // 44 base64 characters, 7 for "sha256-" and 2 quotes make 53.
        EXPECT_EQ(std::string(pair[1]).size(), 53u);
        EXPECT_EQ(served->mime, "text/javascript");
    }
    // Equal counts catch a script that was added without a hash, which the loop above would never
    // visit.
    EXPECT_EQ(hashes, scripts);
    EXPECT_GT(hashes, 0u);
}

// The largest stored script: the page's first bundle.
assets::StoredAsset const& largest_script() {
    auto const all = assets::stored_assets();
    // Orders by "is a script" first and by size second. As false sorts before true, a large
    // stylesheet still ranks below a small script, and size decides only between entries of the
    // same kind.
    return *std::max_element(all.begin(), all.end(), [](auto const& a, auto const& b) {
        return std::string_view(a.key).ends_with(".js") < std::string_view(b.key).ends_with(".js") ||
               (std::string_view(a.key).ends_with(".js") == std::string_view(b.key).ends_with(".js") && a.size < b.size);
    });
}

// Reads to the end in pieces of `piece` bytes; nullopt once the reader reports damage.
std::optional<std::string> read_in_pieces(assets::StoredAsset const& asset, std::size_t piece) {
    assets::Reader reader(asset);
    std::string out;
    std::string buffer(piece, '\0');
    for (;;) {
        // The reader has three outcomes: nullopt for damage, zero for a proper end and otherwise
        // the number of bytes written. Only that many are appended, as the rest of the buffer may
        // hold bytes from an earlier read.
        auto got = reader.read(buffer.data(), piece);
        if (!got) return std::nullopt;
        if (*got == 0) return out;
        out.append(buffer, 0, *got);
    }
}

TEST(Assets, ReadingInPiecesGivesTheDecompressedBytes) {
    auto const& script = largest_script();
    ASSERT_TRUE(script.brotli);
    auto const whole = assets::decompress(script);
    ASSERT_TRUE(whole.has_value());
    // Pieces of 1 and 7 bytes make the reader keep its position inside decompressed output across
    // many calls, while 1 MiB asks for far more at once.
    for (std::size_t piece : {1u, 7u, 8192u, 1u << 20}) {
        auto read = read_in_pieces(script, piece);
        ASSERT_TRUE(read.has_value()) << piece;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two entire scripts.
        EXPECT_TRUE(*read == *whole) << piece;
    }
    for (auto const& asset : assets::stored_assets()) {
        auto read = read_in_pieces(asset, 8192);
        ASSERT_TRUE(read.has_value()) << asset.key;
        EXPECT_EQ(read->size(), asset.size) << asset.key;
    }
}

TEST(Assets, DamagedOrMissizedStoredBytesAreAnErrorNotAShortFile) {
    auto const& script = largest_script();
    // The plain entry serves two cases below: its bytes are not brotli data, and its uncompressed
    // size can be misstated.
    auto const& font = *std::find_if(assets::stored_assets().begin(), assets::stored_assets().end(),
                                     [](auto const& a) { return !a.brotli; });
    struct Case {
        char const* what;
        assets::StoredAsset asset;
    };
    // Each case keeps the stored bytes and changes what the entry claims about them. With size - 1
    // the decompressor yields one byte too many, with size + 1 it ends one byte early; neither may
    // pass as a complete file.
    Case const cases[] = {
        {"compressed data cut short", {script.key, script.offset, script.stored_size / 2, script.size, true}},
        {"more data than its size", {script.key, script.offset, script.stored_size, script.size - 1, true}},
        {"less data than its size", {script.key, script.offset, script.stored_size, script.size + 1, true}},
        {"not compressed data", {font.key, font.offset, font.stored_size, font.size * 4, true}},
        {"a plain file of another size", {font.key, font.offset, font.stored_size, font.size + 1, false}},
    };
    // Both ways of getting the bytes must refuse, so neither can deliver a truncated file that the
    // other would catch.
    for (auto const& c : cases) {
        EXPECT_FALSE(read_in_pieces(c.asset, 8192).has_value()) << c.what;
        EXPECT_FALSE(assets::decompress(c.asset).has_value()) << c.what;
    }
}

TEST(Assets, AnswerTypesTheRequestWithoutReadingIt) {
    auto typed = assets::answer("/");
    ASSERT_TRUE(typed.has_value());
    EXPECT_STREQ(typed->asset->key, "/index.html");
    EXPECT_EQ(typed->mime, "text/html");
    EXPECT_FALSE(typed->fallback);
    auto missing = assets::answer("/no/such/page");
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->fallback);
    EXPECT_EQ(missing->mime, "text/html");
}

// The web view reads a response in pieces through the stream's asynchronous reads on the main loop.
TEST(Assets, TheServedStreamGivesTheFileThroughTheMainLoop) {
    auto const& script = largest_script();
    auto const whole = assets::decompress(script);
    ASSERT_TRUE(whole.has_value());
    GInputStream* stream = shell::asset_stream_new(script);
    ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(stream));
    // GIO's default asynchronous read polls such a stream on the main context; one that cannot
    // poll is read on a worker thread.
    EXPECT_TRUE(g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream)));
    // State shared by all the callbacks. It can live on the stack because the test stays in
    // g_main_loop_run until the last callback quits the loop.
    struct Reading {
        GMainLoop* loop;
        std::string out;
        char buffer[8192];
        bool failed = false;
    } reading{g_main_loop_new(nullptr, FALSE), {}, {}};
    // The lambda starts the next read with itself as the callback, so it has to name its own
    // pointer. Being static, next can be used without a capture, and only a lambda without
    // captures converts to a C function pointer.
    static GAsyncReadyCallback const next = +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto& r = *static_cast<Reading*>(data);
        GError* error = nullptr;
        gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
        // Zero is the end of the stream and a negative count is an error. Both must quit the loop,
        // or the test would never return.
        if (got <= 0) {
            r.failed = got < 0;
            if (error) g_error_free(error);
            g_main_loop_quit(r.loop);
            return;
        }
        // The bytes are saved before the next read starts, because that read reuses the same
        // buffer.
        r.out.append(r.buffer, static_cast<std::size_t>(got));
        g_input_stream_read_async(G_INPUT_STREAM(source), r.buffer, sizeof r.buffer, G_PRIORITY_DEFAULT, nullptr, next, data);
    };
    g_input_stream_read_async(stream, reading.buffer, sizeof reading.buffer, G_PRIORITY_DEFAULT, nullptr, next, &reading);
    g_main_loop_run(reading.loop);
    EXPECT_FALSE(reading.failed);
    EXPECT_TRUE(reading.out == *whole);
    g_main_loop_unref(reading.loop);
    g_object_unref(stream);

    // A damaged file fails the read; it never ends as if it were whole.
    assets::StoredAsset const cut{script.key, script.offset, script.stored_size / 2, script.size, true};
    GInputStream* damaged = shell::asset_stream_new(cut);
    GError* error = nullptr;
    gssize got = 0;
    // A damaged stream may deliver good data before it fails, so it is drained until a read
    // returns zero or less. The checks below then require that last result to be -1.
    while ((got = g_input_stream_read(damaged, reading.buffer, sizeof reading.buffer, nullptr, &error)) > 0) {
    }
    EXPECT_EQ(got, -1);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA));
    g_error_free(error);
    g_object_unref(damaged);
}

TEST(Assets, MimeTypes) {
    struct Case {
        char const* key;
        std::string bytes;
        char const* mime;
    };
    // A known extension decides without any content, which is why those rows have empty bytes.
    // Otherwise the leading bytes decide: "/LICENSE" starts with the WebAssembly magic and "/data"
    // with the PNG one. The explicit length 8 is needed because the first byte is NUL and would
    // end a plain literal.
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
