#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <string>
#include <string_view>

namespace lumetta::shell {

inline constexpr char kRefused[] = "the host refused this call";

struct BridgeCall {
    std::string name;
    Json args;
};

// One message from the bridge channel: the document's token, its origin and "top" on a line
// each, then the call's JSON text {"cmd", "args"}. Only the top frame of a document of `origin`
// is answered. The first token after a load commits becomes the document's (`document_token`
// empty); any other token is refused. Nesting is bounded before the text is parsed, and a lone
// surrogate in a string becomes U+FFFD.
Result<BridgeCall> decode_bridge_message(std::string_view text, std::string_view origin, std::string& document_token);

}  // namespace lumetta::shell
