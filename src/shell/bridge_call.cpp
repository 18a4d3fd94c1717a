#include "bridge_call.h"

#include "../lib/repeated_key.h"
#include "../lib/untrusted_json.h"

#include <sodium.h>

namespace lumetta::shell {

namespace {

// The next line of `text`, taken off its front; none when there is no line feed.
std::optional<std::string_view> take_line(std::string_view& text) {
    auto const end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    auto line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

bool same_token(std::string_view given, std::string const& expected) {
    return given.size() == expected.size() && sodium_memcmp(given.data(), expected.data(), given.size()) == 0;
}

}  // namespace

Result<BridgeCall> decode_bridge_message(std::string_view text, std::string_view origin, std::string& document_token) {
    auto token = take_line(text);
    auto from = take_line(text);
    auto frame = take_line(text);
    if (!token || !from || !frame || token->size() < 32 || *from != origin || *frame != "top")
        return make_error(kRefused);
    if (document_token.empty())
        document_token = std::string(*token);
    else if (!same_token(*token, document_token))
        return make_error(kRefused);

    // Bounded first: every later step (parse, repeated keys, copies) may recurse.
    if (json_nests_deeper(text))
        return make_error(std::string(kRefused) + ": its arguments nest deeper than " + std::to_string(kMaxJsonDepth) +
                          " levels");
    std::string const clean = replace_lone_surrogates(text);
    Json message = Json::parse(clean, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) return make_error(kRefused);
    BridgeCall call{message["cmd"].get<std::string>(), Json::object()};
    // The parser kept one of two values for a repeated key; which one the page meant is unknown.
    if (auto repeated = repeated_argument_error(clean, call.name)) return make_error(*repeated);
    if (auto args = message.find("args"); args != message.end()) call.args = std::move(*args);
    return call;
}

}  // namespace lumetta::shell
