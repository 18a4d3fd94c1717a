// Fuzz target over what the update check reads from the network: the release manifest and the
// version texts it compares. The first byte picks the part.
#include "lib/update_manifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace lumetta;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

int sign(int value) { return (value > 0) - (value < 0); }

void fuzz_manifest(std::string_view body) {
    auto release = parse_release(body);
    if (release.is_error()) return;
    auto const& version = release.value().version;
    // A version that parsed writes back to a text of the same version.
    auto again = parse_version(version_text(version));
    check(again && compare_versions(*again, version) == 0 && again->build == version.build);
    (void)release_entry(release.value(), {"linux-x86_64", "linux-x86_64-appimage"});
}

// Three versions separated by new lines: the order must be a total order.
void fuzz_order(std::string_view text) {
    std::optional<Version> v[3];
    for (auto& slot : v) {
        auto const end = text.find('\n');
        slot = parse_version(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    for (auto const& a : v) {
        if (!a) continue;
        check(compare_versions(*a, *a) == 0);
        for (auto const& b : v) {
            if (!b) continue;
            check(sign(compare_versions(*a, *b)) == -sign(compare_versions(*b, *a)));
            for (auto const& c : v)
                if (c && compare_versions(*a, *b) <= 0 && compare_versions(*b, *c) <= 0)
                    check(compare_versions(*a, *c) <= 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 1), size - 1);
    if (data[0] % 3 == 0)
        fuzz_order(rest);
    else if (data[0] % 3 == 1)
        fuzz_manifest(rest);
    else
        (void)is_rfc3339(rest);
    return 0;
}
