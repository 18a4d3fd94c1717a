#pragma once

#include "json.h"
#include "result.h"

#include <string>
#include <string_view>

namespace lumetta {

// Deeper values would make the recursive copy and writer overflow the stack.
inline constexpr int kMaxJsonDepth = 128;

// Whether arrays and objects in `text` nest deeper than `max_depth`; a linear scan that builds nothing.
bool json_nests_deeper(std::string_view text, int max_depth = kMaxJsonDepth);

// JSON text from the page: a "\uXXXX" escape of a lone UTF-16 surrogate (half an emoji, which
// JSON.stringify writes as such) becomes U+FFFD, as the page's own UTF-8 conversion does.
std::string replace_lone_surrogates(std::string_view text);

// Parses JSON text from the page: nesting past `max_depth` is refused before any value is built,
// and lone surrogates are replaced. The error is a short reason.
Result<Json> parse_untrusted_json(std::string_view text, int max_depth = kMaxJsonDepth);

// At most `limit` bytes of `text` (never cutting a UTF-8 sequence), with "…" when cut: error
// texts quote what they refuse but never a whole argument.
std::string short_quote(std::string_view text, std::size_t limit = 64);

}  // namespace lumetta
