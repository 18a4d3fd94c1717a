#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct BrotliDecoderStateStruct;

namespace lumetta::assets {

// One key of the table. Identical files share their stored bytes.
struct StoredAsset {
    char const* key;  // "/index.html"
    std::size_t offset;
    std::size_t stored_size;
    std::size_t size;  // decompressed
    // Formats that are compressed already (fonts, images) are stored as they are.
    bool brotli = true;
};

// Generated from the page build.
std::span<StoredAsset const> stored_assets();
unsigned char const* blob();
std::size_t blob_size();
// (key, "'sha256-…'") pairs, ending in a null pair.
char const* const* script_hash_pairs();

struct Asset {
    std::string bytes;
    std::string mime;
    bool fallback = false;  // the request named no asset; the application page answers it
};

// Exact lookup of a key such as "/index.html".
StoredAsset const* find(std::string_view key);
// Reads one stored asset from its start, decompressing only as far as it is read, so that a request
// is answered from the first bytes on instead of after the whole file.
class Reader {
public:
    explicit Reader(StoredAsset const& asset);
    ~Reader();
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    // Up to `size` further bytes into `out`: how many, 0 at the end, or nullopt when the stored
    // bytes are damaged or do not come to the asset's size.
    std::optional<std::size_t> read(char* out, std::size_t size);

private:
    StoredAsset m_asset;  // a copy: the reader may outlive the record it was made from
    BrotliDecoderStateStruct* m_decoder = nullptr;
    unsigned char const* m_next;
    std::size_t m_left;
    std::size_t m_read = 0;
    bool m_ended = false;
    bool m_failed = false;
};

// Decompresses one stored asset (or copies one stored as it is); nothing is cached decompressed.
std::optional<std::string> decompress(StoredAsset const& asset);
// MIME type from the extension, else from the leading bytes.
std::string mime_for(std::string_view key, std::string_view bytes);

// A request path of the scheme, resolved: the path, then ".html", then "/index.html",
// else the application page. Returns the key served and whether it was the fallback.
struct Resolved {
    StoredAsset const* asset = nullptr;
    bool fallback = false;
};
Resolved resolve(std::string_view request_path);

// What a request is answered with, known before any of its bytes are read.
struct Answer {
    StoredAsset const* asset = nullptr;
    std::string mime;
    bool fallback = false;
};
// Resolves and types the request. Empty only when the table has no index.html.
std::optional<Answer> answer(std::string_view request_path);

// Resolves and decompresses. Empty only when the table has no index.html.
std::optional<Asset> serve(std::string_view request_path);

}  // namespace lumetta::assets
