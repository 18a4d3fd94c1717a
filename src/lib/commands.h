#pragma once

#include "app_handle.h"
#include "host_state.h"
#include "json.h"
#include "paths.h"
#include "result.h"
#include "task_pool.h"

#include <functional>
#include <string>

namespace lumetta {

// What a command body may use besides its decoded arguments.
struct CommandContext {
    HostState& state;
    AppHandle& app;
    TaskPool& pool;
    EnvReader env;
};

// Called exactly once per handled call, from any thread.
using Reply = std::function<void(Result<Json>)>;

// Routes one page call. Returns false when no command has that name (the caller then
// answers "Command {name} not found"). Sync commands reply before this returns; async
// ones are moved to the task pool at once.
bool dispatch_command(std::string const& name, Json const& args, CommandContext& ctx, Reply reply);

// "invalid args `{key}` for command `{name}`: {reason}"
Error invalid_args(std::string const& key, std::string const& command, std::string const& reason);

// Decoders for one required argument; errors carry the whole invalid-args text.
Result<std::string> arg_text(Json const& args, char const* key, std::string const& command);
Result<bool> arg_bool(Json const& args, char const* key, std::string const& command);
// Presence only; the owner decodes the value by its own rules.
Result<Json const*> arg_present(Json const& args, char const* key, std::string const& command);

// The JSON decoder's message for a value of the wrong type, e.g. "invalid type: null, expected a string".
std::string type_mismatch(Json const& found, char const* expected);

// Command bodies. Each lives in the file of its concern; async ones run on a pool thread.
Result<Json> cmd_keychain_get(CommandContext& ctx, std::string const& account);
Result<Json> cmd_keychain_set(CommandContext& ctx, std::string const& account, std::string const& password);
Result<Json> cmd_identity_meta_get(CommandContext& ctx);
Result<Json> cmd_identity_meta_set(CommandContext& ctx, std::string const& meta);
Result<Json> cmd_identity_wipe(CommandContext& ctx, std::string const& account);
Result<Json> cmd_load_signing_key(CommandContext& ctx, std::string const& pkcs8_b64);
Result<Json> cmd_sign_payload(CommandContext& ctx, std::string const& payload);
Result<Json> cmd_load_encryption_key(CommandContext& ctx, std::string const& raw_b64);
Result<Json> cmd_encrypt_dm(CommandContext& ctx, std::string const& recipient_public_key_b64,
                            std::string const& plaintext);
Result<Json> cmd_decrypt_dm(CommandContext& ctx, std::string const& sender_public_key_b64,
                            std::string const& envelope_b64);
Result<Json> cmd_local_db_exec(CommandContext& ctx, std::string const& identity_public_key, std::string const& sql);
Result<Json> cmd_local_db_run(CommandContext& ctx, std::string const& identity_public_key, std::string const& sql,
                              std::string const& params_json);
Result<Json> cmd_local_db_query(CommandContext& ctx, std::string const& identity_public_key,
                                std::string const& sql, std::string const& params_json);
// `events` is the raw value of the "events" key; the body decodes it strictly.
Result<Json> cmd_journal_append(CommandContext& ctx, Json const& events);
Result<Json> cmd_journal_status(CommandContext& ctx);
Result<Json> cmd_journal_open_dir(CommandContext& ctx);
Result<Json> cmd_set_close_to_tray(CommandContext& ctx, bool enabled);
Result<Json> cmd_lan_pairing_start(CommandContext& ctx, std::string const& token);
Result<Json> cmd_lan_pairing_stop(CommandContext& ctx);
// `want` is the raw value of the "want" key; the body decodes it strictly.
Result<Json> cmd_detect_activity(CommandContext& ctx, Json const& want);
Result<Json> cmd_check_for_update(CommandContext& ctx);
Result<Json> cmd_install_update(CommandContext& ctx);
Result<Json> cmd_open_log_browser(CommandContext& ctx);

// The answer of a command whose subsystem is not built yet.
Error not_available_yet(char const* command);

}  // namespace lumetta
