#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// An object that names a key twice: the key, and the keys that lead from the outermost object
// to that object (arrays on the way add nothing).
struct RepeatedKey {
    std::vector<std::string> path;
    std::string key;
};

// The first repeated key in JSON text, comparing keys after their escapes are decoded (so
// "ev" and "\u0065v" are the same key). A parser keeps one of the two values and drops the
// other without a word, so text from the page that repeats a key is ambiguous. Text that
// does not parse has none.
std::optional<RepeatedKey> find_repeated_key(std::string_view text);

// The bridge's argument error for a call whose text repeats a key inside its "args":
// "invalid args `{argument}` for command `{command}`: the key `{key}` is given twice". The
// page's own calls never repeat one (JSON.stringify cannot), so such a call is refused whole,
// as a journal event naming a key twice must be. None when the arguments repeat nothing.
std::optional<std::string> repeated_argument_error(std::string_view call_text, std::string const& command);

}  // namespace lumetta
