#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetta {

// Nothing when `bytes` is valid UTF-8; else what is wrong and where, as "invalid utf-8 sequence
// of {n} bytes from index {i}" or "incomplete utf-8 byte sequence from index {i}".
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace lumetta
