// Build step: turns the page's static build into the compressed asset table.
//
//   gen_assets <dist-dir> <out-dir>
//
// Writes <out-dir>/assets_blob.bin (every distinct Brotli-compressed file, back to back),
// <out-dir>/assets_table.cpp (the index and the script hashes) and <out-dir>/assets_blob.S
// (pulls the blob into .rodata). Outputs are rewritten only when their bytes change, and a
// file whose bytes did not change since the last run is not compressed again.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_if_changed(fs::path const& path, std::string const& bytes) {
    if (fs::exists(path) && read_all(path) == bytes) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string hex(unsigned char const* data, std::size_t size) {
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string sha256_hex(std::string const& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    return hex(digest, sizeof digest);
}

std::string script_hash(std::string const& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return std::string("'sha256-") + b64 + "'";
}

std::string compress(std::string const& bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0) size = bytes.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<uint8_t const*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::cerr << "gen_assets: compression failed\n";
        std::exit(1);
    }
    out.resize(size);
    return out;
}

// Formats whose bytes are compressed already: Brotli would only add work at every load.
bool is_compressed_format(std::string const& key) {
    for (char const* suffix : {".woff2", ".woff", ".png", ".jpg", ".jpeg", ".webp", ".gif", ".mp3", ".ogg"}) {
        std::string const s(suffix);
        if (key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0) return true;
    }
    return false;
}

bool is_script(std::string const& key) {
    auto ends = [&](char const* suffix) {
        std::string s(suffix);
        return key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
    };
    return ends(".js") || ends(".mjs");
}

std::string c_string(std::string const& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_assets <dist-dir> <out-dir>\n";
        return 2;
    }
    if (sodium_init() < 0) return 1;
    fs::path dist = argv[1];
    fs::path out_dir = argv[2];
    if (!fs::is_directory(dist)) {
        std::cerr << "gen_assets: " << dist << " does not exist; build the page first (make build)\n";
        return 1;
    }
    fs::create_directories(out_dir / "asset-cache");

    std::vector<std::pair<std::string, fs::path>> files;
    for (auto const& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
        files.emplace_back(key, entry.path());
    }
    std::sort(files.begin(), files.end());
    if (std::none_of(files.begin(), files.end(), [](auto const& f) { return f.first == "/index.html"; })) {
        std::cerr << "gen_assets: the page build has no index.html\n";
        return 1;
    }

    std::string blob;
    std::map<std::string, std::pair<std::size_t, std::size_t>> stored;  // digest and form -> (offset, size)
    std::ostringstream entries;
    std::ostringstream hashes;
    for (auto const& [key, path] : files) {
        std::string bytes = read_all(path);
        bool const brotli = !is_compressed_format(key);
        std::string const digest = sha256_hex(bytes) + (brotli ? ".br" : ".raw");
        auto found = stored.find(digest);
        if (found == stored.end()) {
            std::string packed = bytes;
            if (brotli) {
                fs::path cached = out_dir / "asset-cache" / digest;
                packed = fs::exists(cached) ? read_all(cached) : compress(bytes);
                write_if_changed(cached, packed);
            }
            found = stored.emplace(digest, std::make_pair(blob.size(), packed.size())).first;
            blob += packed;
        }
        entries << "    {" << c_string(key) << ", " << found->second.first << ", " << found->second.second << ", "
                << bytes.size() << ", " << (brotli ? "true" : "false") << "},\n";
        if (is_script(key)) hashes << "    " << c_string(key) << ", " << c_string(script_hash(bytes)) << ",\n";
    }

    std::ostringstream table;
    table << "// Generated by gen_assets from the page build. Do not edit.\n"
          << "#include \"assets.h\"\n\n"
          << "extern \"C\" unsigned char const lumetta_asset_blob[];\n\n"
          << "namespace lumetta::assets {\n\n"
          << "static StoredAsset const kEntries[] = {\n"
          << entries.str() << "};\n\n"
          << "static char const* const kScriptHashes[] = {\n"
          << hashes.str() << "    nullptr, nullptr};\n\n"
          << "std::span<StoredAsset const> stored_assets() { return kEntries; }\n"
          << "unsigned char const* blob() { return lumetta_asset_blob; }\n"
          << "std::size_t blob_size() { return " << blob.size() << "; }\n"
          << "char const* const* script_hash_pairs() { return kScriptHashes; }\n\n"
          << "}  // namespace lumetta::assets\n";

    write_if_changed(out_dir / "assets_blob.bin", blob);
    write_if_changed(out_dir / "assets_table.cpp", table.str());
    write_if_changed(out_dir / "assets_blob.S",
                     "    .section .rodata\n    .global lumetta_asset_blob\n    .balign 16\n"
                     "lumetta_asset_blob:\n    .incbin \"" + (out_dir / "assets_blob.bin").string() +
                         "\"\n    .byte 0\n    .section .note.GNU-stack,\"\",@progbits\n");
    return 0;
}
