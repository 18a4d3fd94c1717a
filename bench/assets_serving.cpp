// Serving every asset from the compressed table: Brotli decode against a plain copy of the
// same decompressed bytes, in one run. Prints the ratio.
#include "figure.h"
#include "assets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

int main() {
    auto const stored = lumetta::assets::stored_assets();
    std::vector<std::string> plain;
    std::size_t total = 0, compressed = 0;
    for (auto const& asset : stored) {
        // Decoded once ahead of the rounds, so the copy baseline starts from plain bytes and no
        // decoding falls into its time.
        plain.push_back(*lumetta::assets::decompress(asset));
        total += asset.size;
        compressed += asset.stored_size;
    }
    constexpr int kRounds = 20;
    std::vector<double> serve_ms, copy_ms;
    std::size_t sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both loops run in each round, so a busy moment on the machine tends to touch both sets
        // of samples.
        auto t0 = Clock::now();
        for (auto const& asset : stored) {
            auto served = lumetta::assets::serve(asset.key);
            sink += served->bytes.size();
        }
        auto t1 = Clock::now();
        for (auto const& bytes : plain) {
            // The baseline pays for allocating and zero-filling each string as well as for the
            // memcpy.
            std::string copy(bytes.size(), '\0');
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            sink += copy.size();
        }
        auto t2 = Clock::now();
        serve_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        copy_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    char what[160];
    std::snprintf(what, sizeof what, "asset serving: decoding all %zu assets (%zu bytes stored, %zu served, %.1fx compression)",
                  stored.size(), compressed, total, compressed ? double(total) / compressed : 0.0);
    bench::figure(what, serve_ms, copy_ms, "a plain copy of the same bytes", "ms");
    // The summed sizes give the loops' results a use, and the exit status is 1 if not a single
    // byte was served or copied.
    return sink == 0;
}
