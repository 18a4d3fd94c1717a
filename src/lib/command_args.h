#pragma once

#include "json.h"
#include "result.h"

#include <optional>
#include <string>

namespace lumetta {

// The bridge's texts for arguments that cannot be decoded, shared by every command body.

// "invalid args `{key}` for command `{name}`: {reason}"
Error invalid_args(std::string const& key, std::string const& command, std::string const& reason);

// Decoders for one required argument; errors carry the whole invalid-args text.
Result<std::string> arg_text(Json const& args, char const* key, std::string const& command);
Result<bool> arg_bool(Json const& args, char const* key, std::string const& command);
Result<double> arg_number(Json const& args, char const* key, std::string const& command);
// A text, or null for "none".
Result<std::optional<std::string>> arg_text_or_null(Json const& args, char const* key, std::string const& command);
// Presence only; the owner decodes the value by its own rules.
Result<Json const*> arg_present(Json const& args, char const* key, std::string const& command);

// The JSON decoder's message for a value of the wrong type, e.g. "invalid type: null, expected a string".
std::string type_mismatch(Json const& found, char const* expected);

// A body's outcome as the bridge's answer: null, or the value, on success.
Result<Json> json_answer(Result<void> done);
template <typename T>
Result<Json> json_answer(Result<T> done) {
    if (done.is_error()) return done.release_error();
    return Json(std::move(done).value());
}

}  // namespace lumetta
