#pragma once

#include <string>
#include <string_view>

namespace lumetta {

// Length in bytes of the UTF-8 scalar at `pos`, or the negated length of the maximal invalid
// subpart that starts there (at least one byte), so callers replace each subpart once.
int utf8_scalar_length(std::string_view bytes, std::size_t pos);

// Valid UTF-8 passes through; every maximal invalid subpart becomes one U+FFFD.
std::string utf8_lossy_subparts(std::string_view bytes);

}  // namespace lumetta
