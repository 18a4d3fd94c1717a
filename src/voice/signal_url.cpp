/*
 * Splits a forwarding unit's address into TLS flag, host, port and request target, and
 * percent-encodes query values. The address is cut from the left, scheme first, then authority and
 * path, and each malformed part returns its own error text.
 */
#include "signal_url.h"

#include <cctype>

namespace lumetta::voice {

Result<SignalAddress> signal_address(std::string const& unit_url) {
    SignalAddress out;
    std::string rest;
    for (auto const& [scheme, tls] : {std::pair{"wss://", true}, {"https://", true}, {"ws://", false}, {"http://", false}}) {
        std::string const prefix = scheme;
        if (unit_url.compare(0, prefix.size(), prefix) == 0) {
            out.tls = tls;
            rest = unit_url.substr(prefix.size());
            break;
        }
    }
    if (rest.empty()) return make_error("the forwarding unit's address is not a ws:// or wss:// address: " + unit_url);
    auto const slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    // A query or fragment in the address is dropped, since the signalling path is appended to what
    // remains.
    if (auto const cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
    if (authority.find('@') != std::string::npos) return make_error("the forwarding unit's address carries credentials");
    // Brackets are handled first because an IPv6 host contains colons itself: "[::1]:7880" gives
    // host "::1" and port "7880".
    if (!authority.empty() && authority.front() == '[') {
        auto const close = authority.find(']');
        if (close == std::string::npos) return make_error("the forwarding unit's address has an unclosed IPv6 host");
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return make_error("the forwarding unit's address has a malformed port");
            out.port = authority.substr(close + 2);
        }
    } else if (auto const colon = authority.rfind(':'); colon != std::string::npos) {
        out.host = authority.substr(0, colon);
        out.port = authority.substr(colon + 1);
    } else {
        out.host = authority;
    }
    if (out.host.empty()) return make_error("the forwarding unit's address names no host");
    if (out.port.empty()) out.port = out.tls ? "443" : "80";
    for (char c : out.port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return make_error("the forwarding unit's address has a malformed port");
    // The digit check above and the length check here keep std::stoul from throwing.
    if (out.port.size() > 5 || std::stoul(out.port) == 0 || std::stoul(out.port) > 65535)
        return make_error("the forwarding unit's address has a malformed port");
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Trailing slashes are gone by now, so "/a/" becomes "/a/rtc/v1" and an empty path "/rtc/v1".
    out.target = path + "/rtc/v1";
    return out;
}

std::string query_escape(std::string const& value) {
    static char const hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned, so that those above 127 index the table correctly: 0xC3 gives
    // 12 and 3, hence "%C3".
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace lumetta::voice
