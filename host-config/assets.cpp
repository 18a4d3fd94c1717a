#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace lumetta::assets {

namespace {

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

std::optional<std::string> decompress(StoredAsset const& asset) {
    if (!asset.brotli) {
        if (asset.stored_size != asset.size) return std::nullopt;
        return std::string(reinterpret_cast<char const*>(blob() + asset.offset), asset.size);
    }
    std::string out(asset.size, '\0');
    std::size_t size = asset.size;
    auto status = BrotliDecoderDecompress(asset.stored_size, blob() + asset.offset, &size,
                                          reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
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
    if (starts(std::string_view("\0asm", 4))) return "application/wasm";
    if (starts("\x89PNG")) return "image/png";
    if (starts("wOF2")) return "font/woff2";
    if (starts("wOFF")) return "font/woff";
    if (starts("<!DOCTYPE html") || starts("<!doctype html") || starts("<html")) return "text/html";
    if (starts("{") || starts("[")) return "application/json";
    return "application/octet-stream";
}

Resolved resolve(std::string_view request_path) {
    std::string path(request_path);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";
    for (auto const& candidate : {path, path + ".html", path + "/index.html"})
        if (auto const* asset = find("/" + candidate)) return {asset, false};
    return {find("/index.html"), true};
}

std::optional<Asset> serve(std::string_view request_path) {
    auto resolved = resolve(request_path);
    if (!resolved.asset) return std::nullopt;
    auto bytes = decompress(*resolved.asset);
    if (!bytes) return std::nullopt;
    auto mime = mime_for(resolved.asset->key, *bytes);
    return Asset{std::move(*bytes), std::move(mime), resolved.fallback};
}

}  // namespace lumetta::assets
