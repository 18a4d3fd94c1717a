/*
 * Answers request paths from files embedded in the program. resolve picks the stored asset through
 * a key index built on first use, answer adds the MIME type, and serve also unpacks the whole file
 * into memory. Reader does the unpacking, for raw and brotli data alike, and checks the result
 * against the recorded size. Each Reader keeps its own position and decoder, so the index is the
 * only state shared here.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace lumetta::assets {

namespace {

// Keys and values point into the stored asset table, so its entries must stay in place as long as
// the index is used. If a key occurs twice, emplace keeps the first.
std::unordered_map<std::string_view, StoredAsset const*> const& index() {
    static auto const table = [] {
        std::unordered_map<std::string_view, StoredAsset const*> map;
        for (auto const& asset : stored_assets()) map.emplace(asset.key, &asset);
        return map;
    }();
    return table;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

StoredAsset const* find(std::string_view key) {
    auto const& map = index();
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// An uncompressed asset whose two recorded sizes differ is marked failed here, so its first read
// already returns nullopt.
Reader::Reader(StoredAsset const& asset)
    : m_asset(asset), m_next(blob() + asset.offset), m_left(asset.stored_size) {
    if (asset.brotli)
        m_decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    else
        m_failed = asset.stored_size != asset.size;
}

Reader::~Reader() {
    if (m_decoder) BrotliDecoderDestroyInstance(m_decoder);
}

// Returns the number of bytes written, 0 at the end, or nullopt on failure, which is permanent. Do
// not pass a size of 0 before a brotli asset has ended: it is taken for data running past the
// recorded size.
std::optional<std::size_t> Reader::read(char* out, std::size_t size) {
    if (m_failed || (m_asset.brotli && !m_decoder)) return std::nullopt;
    // m_read never passes the asset's size, so the subtraction cannot wrap and the raw copy stays
    // within the asset.
    size = std::min(size, m_asset.size - m_read);
    if (!m_asset.brotli) {
        std::memcpy(out, m_next + m_read, size);
        m_read += size;
        return size;
    }
    if (m_ended) return std::size_t{0};
    // At the asset's size the decoder runs once more with no room, to confirm that its data ends.
    auto* next_out = reinterpret_cast<uint8_t*>(out);
    std::size_t room = size;
    // The decoder advances m_next and m_left itself, so the next call resumes there. room comes
    // back as the space left unused.
    auto const status = BrotliDecoderDecompressStream(m_decoder, &m_left, &m_next, &room, &next_out, nullptr);
    m_read += size - room;
    m_ended = status == BROTLI_DECODER_RESULT_SUCCESS;
    // All remaining input was offered at once, so a request for more means the stored data is cut
    // short.
    bool const damaged = status == BROTLI_DECODER_RESULT_ERROR || status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    // With a recorded size of 100 and a stream of 101 bytes, the call after byte 100 has no room
    // and the decoder has not ended.
    bool const longer = !m_ended && size == 0;
    bool const stalled = !m_ended && size > 0 && room == size;
    if (damaged || longer || stalled || (m_ended && m_read != m_asset.size)) {
        m_failed = true;
        return std::nullopt;
    }
    return size - room;
}

std::optional<std::string> decompress(StoredAsset const& asset) {
    std::string out(asset.size, '\0');
    Reader reader(asset);
    std::size_t done = 0;
    while (done < asset.size) {
        auto got = reader.read(out.data() + done, asset.size - done);
        if (!got || *got == 0) return std::nullopt;
        done += *got;
    }
    // This extra read makes the decoder confirm its end. The size is clamped to 0, so extra is
    // never written.
    char extra;
    auto end = reader.read(&extra, 1);
    if (!end || *end != 0) return std::nullopt;
    return out;
}

std::string mime_for(std::string_view key, std::string_view bytes) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".wasm", "application/wasm"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
    }};
    for (auto const& [extension, type] : kTypes)
        if (ends_with(key, extension)) return std::string(type);
    // No telling extension: sniff the leading bytes.
    auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    // The length is explicit because the literal starts with a zero byte; without it the view
    // would be empty and match any input.
    if (starts(std::string_view("\0asm", 4))) return "application/wasm";
    if (starts("\x89PNG")) return "image/png";
    if (starts("wOF2")) return "font/woff2";
    if (starts("wOFF")) return "font/woff";
    if (starts("<!DOCTYPE html") || starts("<!doctype html") || starts("<html")) return "text/html";
    if (starts("{") || starts("[")) return "application/json";
    // answer compares against this exact string to decide whether to sniff.
    return "application/octet-stream";
}

// "/docs/intro" tries "/docs/intro", "/docs/intro.html" and "/docs/intro/index.html" in that
// order, then falls back to the index page. The asset is null if that is absent too.
Resolved resolve(std::string_view request_path) {
    std::string path(request_path);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";
    for (auto const& candidate : {path, path + ".html", path + "/index.html"})
        if (auto const* asset = find("/" + candidate)) return {asset, false};
    return {find("/index.html"), true};
}

std::optional<Answer> answer(std::string_view request_path) {
    auto resolved = resolve(request_path);
    if (!resolved.asset) return std::nullopt;
    // The type comes from the extension; only a key without one needs its leading bytes.
    char head[16];
    std::size_t got = 0;
    if (mime_for(resolved.asset->key, {}) == "application/octet-stream") {
        Reader reader(*resolved.asset);
        // A failed read counts as no bytes, which leaves the generic type. The 16 bytes cover the
        // longest signature, the 14 characters of "<!DOCTYPE html".
        got = reader.read(head, sizeof head).value_or(0);
    }
    return Answer{resolved.asset, mime_for(resolved.asset->key, {head, got}), resolved.fallback};
}

std::optional<Asset> serve(std::string_view request_path) {
    auto typed = answer(request_path);
    if (!typed) return std::nullopt;
    auto bytes = decompress(*typed->asset);
    if (!bytes) return std::nullopt;
    return Asset{std::move(*bytes), std::move(typed->mime), typed->fallback};
}

}  // namespace lumetta::assets
