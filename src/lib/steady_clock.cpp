/*
 * Picks the clock once, when it is built: the plain monotonic clock, or one that adds an offset
 * re-read from a file on each call.
 */
#include "steady_clock.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace lumetta {

namespace {

std::chrono::milliseconds offset_in(std::string const& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long long ms = 0;
    auto begin = text.data(), end = text.data() + text.size();
    while (begin != end && *begin == ' ') ++begin;
    // Parsing stops at the first non-digit, so "1500\n" gives 1500; empty text, as from a missing
    // file, is an error and gives zero.
    auto [rest, error] = std::from_chars(begin, end, ms);
    if (error != std::errc() || ms < 0) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(ms);
}

}  // namespace

SteadyClock host_steady_clock(EnvReader const& env) {
    auto automation = env("LUMETTA_AUTOMATION");
    auto file = env("LUMETTA_TEST_CLOCK_FILE");
    if (!automation || *automation != "1" || !file || file->empty())
        return [] { return std::chrono::steady_clock::now(); };
    return [file = *file] { return std::chrono::steady_clock::now() + offset_in(file); };
}

}  // namespace lumetta
