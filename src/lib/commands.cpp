/*
 * Maps command names to handlers and runs them with arguments decoded from JSON. dispatch_command
 * looks the name up in a fixed table, then either runs the handler on the calling thread or posts
 * it to the context's pool, and passes the result to the reply callback. Table entries pull out
 * their arguments with the arg_ helpers and forward them to the cmd_ functions, or answer directly
 * from the tray state. A decoding error leaves the handler early and reaches the reply like any
 * other result.
 */
#include "commands.h"

#include <memory>
#include <unordered_map>

namespace lumetta {

// The command name comes from the dispatched call, so one handler body needs no name of its own to
// word its errors.
Error invalid_args(std::string const& key, std::string const& command, std::string const& reason) {
    return make_error("invalid args `" + key + "` for command `" + command + "`: " + reason);
}

Error not_available_yet(char const* command) {
    return make_error(std::string(command) + " is not available yet in this build");
}

std::string type_mismatch(Json const& found, char const* expected) {
    std::string what;
    // Scalars are quoted with their value, while arrays and objects are only named, which keeps a
    // large argument out of the message. For example, null where text is due gives "invalid type:
    // null, expected a string".
    switch (found.type()) {
    case Json::value_t::null: what = "null"; break;
    case Json::value_t::boolean: what = std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`"; break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: what = "integer `" + found.dump() + "`"; break;
    case Json::value_t::number_float: what = "floating point `" + found.dump() + "`"; break;
    // Since dump adds JSON quotes and escapes, the text yes sent as `enabled` reads: string "yes".
    // arg_text cannot get here with a string, but arg_bool can.
    case Json::value_t::string: what = "string " + found.dump(); break;
    case Json::value_t::array: what = "sequence"; break;
    case Json::value_t::object: what = "map"; break;
    default: what = "value"; break;
    }
    return "invalid type: " + what + ", expected " + expected;
}

Result<Json const*> arg_present(Json const& args, char const* key, std::string const& command) {
    // Arguments that are not an object, such as null or an array, are treated as lacking the key,
    // because find is meaningful only on objects.
    if (args.is_object()) {
        auto it = args.find(key);
        // The pointer refers to the element inside `args` and must not outlive it. A null value is
        // returned as present, leaving its meaning to the caller.
        if (it != args.end()) return &*it;
    }
    return invalid_args(key, command, "command " + command + " missing required key " + key);
}

Result<std::string> arg_text(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    // Numbers are not turned into text: 12 is refused, and "12" is accepted. An empty string
    // passes, so any rule on content belongs to the command.
    if (!value->is_string()) return invalid_args(key, command, type_mismatch(*value, "a string"));
    return value->get<std::string>();
}

Result<bool> arg_bool(Json const& args, char const* key, std::string const& command) {
    Json const* value = TRY(arg_present(args, key, command));
    // Only JSON true and false pass; 0, 1 and "true" are refused.
    if (!value->is_boolean()) return invalid_args(key, command, type_mismatch(*value, "a boolean"));
    return value->get<bool>();
}

namespace {

// Sync handlers hold up the thread that dispatches them until they return. Async ones run on a
// pool thread, so anything they touch in the context must bear use from there.
enum class Mode { Sync, Async };

using Body = Result<Json> (*)(CommandContext&, Json const& args, std::string const& name);

// Small enough to copy into a pool task. The body is a plain function pointer, so table entries
// must be lambdas without captures; all they need comes in as parameters.
struct Command {
    Mode mode;
    Body body;
};

// Arguments are decoded in the order of the keys; the first that fails ends the call.
std::unordered_map<std::string, Command> const& command_table() {
    // Built once, on the first call, with initialization guarded by the language against
    // concurrent callers. It is const afterwards, so lookups need no lock.
    static std::unordered_map<std::string, Command> const table = {
        {"keychain_get", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto account = TRY(arg_text(a, "account", n));
             return cmd_keychain_get(c, account);
         }}},
        {"keychain_set", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto account = TRY(arg_text(a, "account", n));
             // Reached only once `account` has decoded: with both keys missing, the error names
             // `account` and nothing is stored.
             auto password = TRY(arg_text(a, "password", n));
             return cmd_keychain_set(c, account, password);
         }}},
        {"identity_meta_get", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_identity_meta_get(c);
         }}},
        {"identity_meta_set", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto meta = TRY(arg_text(a, "meta", n));
             return cmd_identity_meta_set(c, meta);
         }}},
        {"identity_wipe", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto account = TRY(arg_text(a, "account", n));
             return cmd_identity_wipe(c, account);
         }}},
        {"load_signing_key", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             // The key is a JSON name that callers must match exactly, and it is also what a
             // refusal quotes. Only its being text is checked at this point.
             auto key = TRY(arg_text(a, "pkcs8B64", n));
             return cmd_load_signing_key(c, key);
         }}},
        {"sign_payload", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto payload = TRY(arg_text(a, "payload", n));
             return cmd_sign_payload(c, payload);
         }}},
        {"load_encryption_key", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto key = TRY(arg_text(a, "rawB64", n));
             return cmd_load_encryption_key(c, key);
         }}},
        {"encrypt_dm", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto recipient = TRY(arg_text(a, "recipientPublicKeyB64", n));
             auto plaintext = TRY(arg_text(a, "plaintext", n));
             return cmd_encrypt_dm(c, recipient, plaintext);
         }}},
        {"decrypt_dm", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto sender = TRY(arg_text(a, "senderPublicKeyB64", n));
             auto envelope = TRY(arg_text(a, "envelopeB64", n));
             return cmd_decrypt_dm(c, sender, envelope);
         }}},
        {"local_db_exec", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto identity = TRY(arg_text(a, "identityPublicKey", n));
             auto sql = TRY(arg_text(a, "sql", n));
             return cmd_local_db_exec(c, identity, sql);
         }}},
        {"local_db_run", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto identity = TRY(arg_text(a, "identityPublicKey", n));
             auto sql = TRY(arg_text(a, "sql", n));
             // The parameters travel as JSON written inside a string. A real array here is refused
             // with "invalid type: sequence, expected a string", while "[1]" in quotes passes.
             auto params = TRY(arg_text(a, "paramsJson", n));
             return cmd_local_db_run(c, identity, sql, params);
         }}},
        {"local_db_query", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto identity = TRY(arg_text(a, "identityPublicKey", n));
             auto sql = TRY(arg_text(a, "sql", n));
             auto params = TRY(arg_text(a, "paramsJson", n));
             return cmd_local_db_query(c, identity, sql, params);
         }}},
        {"journal_append", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             // Presence alone is checked, so null or any other JSON type goes through to
             // cmd_journal_append, which receives the value by reference.
             Json const* events = TRY(arg_present(a, "events", n));
             return cmd_journal_append(c, *events);
         }}},
        {"journal_status", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_journal_status(c);
         }}},
        {"journal_open_dir", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_journal_open_dir(c);
         }}},
        {"set_close_to_tray", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto enabled = TRY(arg_bool(a, "enabled", n));
             return cmd_set_close_to_tray(c, enabled);
         }}},
        {"get_close_to_tray", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             // A poisoned lock does not exist here: the flag is read under the tray's own mutex.
             std::lock_guard lock(c.state.tray.mutex);
             // The answer is copied into the Json before the guard releases the mutex on return.
             return Json(c.state.tray.close_to_tray);
         }}},
        {"tray_available", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             // An atomic flag, so unlike close_to_tray it is read without the tray's mutex.
             return Json(c.state.tray.available.load());
         }}},
        {"lan_pairing_start", {Mode::Sync, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             auto token = TRY(arg_text(a, "token", n));
             return cmd_lan_pairing_start(c, token);
         }}},
        {"lan_pairing_stop", {Mode::Sync, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_lan_pairing_stop(c);
         }}},
        // This host reports no idle time; callers treat null as unknown.
        {"system_idle_ms", {Mode::Sync, [](CommandContext&, Json const&, std::string const&) -> Result<Json> {
             return Json(nullptr);
         }}},
        {"detect_activity", {Mode::Async, [](CommandContext& c, Json const& a, std::string const& n) -> Result<Json> {
             // Points into the copy of the arguments held by the pool task, which lives until the
             // handler has returned.
             Json const* want = TRY(arg_present(a, "want", n));
             return cmd_detect_activity(c, *want);
         }}},
        {"check_for_update", {Mode::Async, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_check_for_update(c);
         }}},
        {"install_update", {Mode::Async, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_install_update(c);
         }}},
        {"open_log_browser", {Mode::Async, [](CommandContext& c, Json const&, std::string const&) -> Result<Json> {
             return cmd_open_log_browser(c);
         }}},
    };
    return table;
}

}  // namespace

bool dispatch_command(std::string const& name, Json const& args, CommandContext& ctx, Reply reply) {
    auto const& table = command_table();
    auto it = table.find(name);
    // An unknown name returns false without calling `reply`, so the caller still owes an answer.
    // True means the command was accepted, not that it succeeded; errors travel through `reply`.
    if (it == table.end()) return false;
    Command const command = it->second;
    if (command.mode == Mode::Sync) {
        // The reply runs here before dispatch_command returns, so a caller must not hold a lock
        // that its own callback takes. For Async commands it runs later, on a pool thread.
        reply(command.body(ctx, args, name));
        return true;
    }
    // The context outlives every task: it is the process's own, alive until exit.
    ctx.pool.post([&ctx, command, args, name, reply = std::move(reply)] { reply(command.body(ctx, args, name)); });
    // The task may still be waiting at this point. It can outlive the caller's `args` and `name`,
    // which is why the lambda copies both and takes `reply` over by move.
    return true;
}

}  // namespace lumetta
