// Fuzz target over the update package's signature check: public key texts, signature texts, and
// verification of data against a fixed key. The first byte picks the part; for verification the
// input is the signature text, a NUL, then the data.
#include "lib/minisign.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace lumetta;

namespace {

constexpr std::string_view kPublicKey =
    "untrusted comment: minisign public key 8233337C7996804E\n"
    "RWROgJZ5fDMzgnk9RImU2FoaiTczga5HB+YYw3v2BS9E/Ln/f+Kn5PP/\n";

void check(bool ok) {
    if (!ok) std::abort();
}

void fuzz_verify(std::string_view input) {
    auto const split = input.find('\0');
    if (split == std::string_view::npos) return;
    auto const signature_text = input.substr(0, split);
    auto const data = input.substr(split + 1);
    auto verified = minisign_verify(kPublicKey, signature_text, data);
    // Whatever verifies must at least parse.
    if (!verified.is_error()) check(!parse_minisign_signature(signature_text).is_error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            auto key = parse_minisign_public_key(rest);
            if (!key.is_error()) (void)minisign_key_id_text(key.value().key_id);
            break;
        }
        case 1:
            (void)parse_minisign_signature(rest);
            break;
        default:
            fuzz_verify(rest);
            break;
    }
    return 0;
}
