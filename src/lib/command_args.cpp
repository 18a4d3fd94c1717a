/*
 * Decodes single named arguments out of a command's JSON and words the refusals. Each typed
 * decoder first asks arg_present for the value, then tests its type, and passes a mismatch through
 * type_mismatch and invalid_args to form the full message. Nothing is coerced between JSON types.
 */
#include "command_args.h"

#include "untrusted_json.h"

namespace lumetta {

Error invalid_args(std::string const& key, std::string const& command, std::string const& reason) {
    // A token of 5 sent to lan_pairing_start reads: invalid args `token` for command
    // `lan_pairing_start`: invalid type: integer `5`, expected a string.
    return make_error("invalid args `" + key + "` for command `" + command + "`: " + reason);
}

std::string type_mismatch(Json const& found, char const* expected) {
    std::string what;
    switch (found.type()) {
    case Json::value_t::null: what = "null"; break;
    case Json::value_t::boolean: what = std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`"; break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: what = "integer `" + found.dump() + "`"; break;
    case Json::value_t::number_float: what = "floating point `" + found.dump() + "`"; break;
    // A refusal quotes the start of a text argument, never all of it.
    case Json::value_t::string:
        // Wrapping the excerpt in Json adds quotes and escapes. The replace handler matters
        // because dump throws on invalid UTF-8 by default.
        what = "string " + Json(short_quote(found.get_ref<std::string const&>()))
                               .dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    case Json::value_t::array: what = "sequence"; break;
    case Json::value_t::object: what = "map"; break;
    default: what = "value"; break;
    }
    return "invalid type: " + what + ", expected " + expected;
}

Result<Json const*> arg_present(Json const& args, char const* key, std::string const& command) {
    if (args.is_object()) {
        auto it = args.find(key);
        // Points into `args`, so it is valid only while the caller's JSON lives unchanged. A key
        // holding null counts as present.
        if (it != args.end()) return &*it;
    }
    return invalid_args(key, command, "command " + command + " missing required key " + key);
}

Result<std::string> arg_text(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    if (!value->is_string()) return invalid_args(key, command, type_mismatch(*value, "a string"));
    return value->get<std::string>();
}

Result<bool> arg_bool(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    if (!value->is_boolean()) return invalid_args(key, command, type_mismatch(*value, "a boolean"));
    return value->get<bool>();
}

Result<double> arg_number(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    // Integers pass as well as floating point values, so 5 becomes 5.0; integers beyond 2^53 may
    // be rounded.
    if (!value->is_number()) return invalid_args(key, command, type_mismatch(*value, "a number"));
    return value->get<double>();
}

Result<std::optional<std::string>> arg_text_or_null(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    // Null gives an empty optional, distinct from an empty string. Leaving the key out is still an
    // error, raised by arg_present above.
    if (value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return invalid_args(key, command, type_mismatch(*value, "a string or null"));
    return std::optional<std::string>(value->get<std::string>());
}

Result<Json> json_answer(Result<void> done) {
    if (done.is_error()) return done.release_error();
    // A void success has no value to send, so it is answered with JSON null.
    return Json(nullptr);
}

}  // namespace lumetta
