/*
 * Routes commands by name to small bodies that decode their JSON arguments, call the matching part
 * of the host and return a JSON value or an error. A call enters through the closure from
 * make_dispatch, which builds the context, and dispatch_command finds the row in a map made from
 * the constant table. The row's mode then decides whether the body runs on the calling thread or
 * as a task on the pool. Bodies hold no state of their own: what lasts between calls lives in the
 * HostState reached through the context. Adding a command means adding a row, and its mode must
 * suit how long the body may block and whether its order matters.
 */
#include "command_table.h"

#include "../activity/activity.h"
#include "../journal/journal_session.h"
#include "../lan_pairing/lan_pairing_commands.h"
#include "../lib/command_args.h"
#include "../lib/encryption.h"
#include "../lib/identity_meta.h"
#include "../lib/keystore.h"
#include "../lib/local_db.h"
#include "../lib/signing.h"
#include "../lib/steady_clock.h"
#include "../lib/updater.h"
#include "../lib/untrusted_json.h"
#include "../shell/builtins.h"
#include "../tray/settings.h"
#include "../voice/voice_service.h"
#include "log_browser.h"

#include <unordered_map>

namespace lumetta {

namespace {

using shell::WindowAction;
using shell::WindowQuery;

// The updater with the host's journal as its record.
Result<UpdaterInputs> updater(CommandContext const& c) {
    // The callback holds a reference to the journal inside the host state, so the returned inputs
    // must not outlive that state. Update commands build fresh inputs at each call and use them up
    // within it.
    return configured_updater(c.env,
                              [&journal = c.state.journal](std::string_view level, std::string_view event, Json data) {
                                  journal::record_and_flush(journal, level, event, std::move(data));
                              });
}

// Turns a missing shell into an ordinary error, which lets the bodies dereference the result of
// TRY without a check of their own. Commands that do not go through here can still answer in a
// context without a shell.
Result<shell::Shell*> the_shell(CommandContext const& c) {
    if (!c.shell) return make_error("no desktop shell answers built-in commands here");
    return c.shell;
}

// The action is a template argument because a table body receives only context, arguments and
// name. Each instantiation, such as window_action<WindowAction::Close>, is thus a plain function
// that needs no captured state and fits the constant table.
template <WindowAction action>
Result<Json> window_action(CommandContext const& c, Json const& a, std::string const&) {
    return shell::window_action(*TRY(the_shell(c)), c.window, a, action);
}

// Works as window_action does, with the question instead of the action fixed at compile time.
template <WindowQuery query>
Result<Json> window_query(CommandContext const& c, Json const& a, std::string const&) {
    return shell::window_query(*TRY(the_shell(c)), c.window, a, query);
}

// Bodies that take arguments call this after decoding them, so a malformed call returns its error
// before the voice service is asked for.
voice::VoiceService& voice_engine(CommandContext const& c) { return voice::service_of(c.state.voice, c.app, c.env); }

// Serves both emit and emit_to. For "plugin:event|emit_to" the bar is at index 12, so the text
// passed on starts at 13 and reads "emit_to". A name without a bar would pass whole, because npos
// + 1 wraps to 0.
Result<Json> emit_event(CommandContext const& c, Json const& a, std::string const& name) {
    // The text names the command without its group, as the page's callers know it.
    return shell::emit_event(*TRY(the_shell(c)), a, name.substr(name.find('|') + 1));
}

// The table. Arguments are decoded in the order of their keys; the first that fails ends the call.
constexpr Command kCommands[] = {
    // Key store and identity metadata.
    // The identity entry read or written decides whose message cache may open.
    {"keychain_get", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto account = TRY(arg_text(a, "account", n));
         // A failed read returns here, so the identity noted for the message caches changes only
         // after a read that succeeded.
         auto entry = TRY(keychain_get(process_key_store(), account));
         if (account == kIdentityAccount) note_stored_identity(c.state.local_db, entry);
         return entry;
     }},
    {"keychain_set", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto account = TRY(arg_text(a, "account", n));
         auto password = TRY(arg_text(a, "password", n));
         TRY(keychain_set(process_key_store(), account, password));
         // Noted after the write, never before: if the key store refuses the entry, the caches
         // keep the identity they had. The text is wrapped in Json because the read path passes
         // the entry in that form too.
         if (account == kIdentityAccount) note_stored_identity(c.state.local_db, Json(password));
         // Null is the answer of a command that succeeded and has nothing to report.
         return Json(nullptr);
     }},
    {"identity_meta_get", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> { return identity_meta_get(c.env); }},
    {"identity_meta_set", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto meta = TRY(arg_text(a, "meta", n));
         return identity_meta_set(c.env, meta);
     }},
    {"identity_wipe", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto account = TRY(arg_text(a, "account", n));
         // The wipe gets single members and not the whole context, so any further state that it
         // should reset has to be added to this call.
         return identity_wipe(c.state.signing, c.state.encryption, c.state.local_db, process_key_store(), c.env,
                              account);
     }},
    // Signing and direct-message sealing.
    {"load_signing_key", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto key = TRY(arg_text(a, "pkcs8B64", n));
         return json_answer(load_signing_key(c.state.signing, key));
     }},
    {"sign_payload", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto payload = TRY(arg_text(a, "payload", n));
         // No key is passed with the payload: signing relies on what load_signing_key put into the
         // same signing state earlier.
         return json_answer(sign_payload(c.state.signing, payload));
     }},
    {"load_encryption_key", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto key = TRY(arg_text(a, "rawB64", n));
         return json_answer(load_encryption_key(c.state.encryption, key));
     }},
    {"encrypt_dm", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto recipient = TRY(arg_text(a, "recipientPublicKeyB64", n));
         auto plaintext = TRY(arg_text(a, "plaintext", n));
         // As with signing, the caller's own key is not an argument. It comes from the encryption
         // state that load_encryption_key fills, which decrypt_dm shares.
         return json_answer(encrypt_dm(c.state.encryption, recipient, plaintext));
     }},
    {"decrypt_dm", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto sender = TRY(arg_text(a, "senderPublicKeyB64", n));
         auto envelope = TRY(arg_text(a, "envelopeB64", n));
         return json_answer(decrypt_dm(c.state.encryption, sender, envelope));
     }},
    // Message caches, off the main thread and in the order of arrival.
    {"local_db_exec", Mode::Ordered,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         // Statements build on one another, which is why the four cache commands are Ordered: a
         // query sent right after an insert has to run after it. The identity goes along with each
         // call instead of being remembered from an earlier one.
         auto identity = TRY(arg_text(a, "identityPublicKey", n));
         auto sql = TRY(arg_text(a, "sql", n));
         return local_db_exec(c.state.local_db, c.env, identity, sql);
     }},
    {"local_db_run", Mode::Ordered,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto identity = TRY(arg_text(a, "identityPublicKey", n));
         auto sql = TRY(arg_text(a, "sql", n));
         // The parameters arrive as JSON text inside a string and are handed on unparsed, unlike
         // the batch below, whose statements are a JSON value already.
         auto params = TRY(arg_text(a, "paramsJson", n));
         return local_db_run(c.state.local_db, c.env, identity, sql, params);
     }},
    {"local_db_query", Mode::Ordered,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto identity = TRY(arg_text(a, "identityPublicKey", n));
         auto sql = TRY(arg_text(a, "sql", n));
         auto params = TRY(arg_text(a, "paramsJson", n));
         return local_db_query(c.state.local_db, c.env, identity, sql, params);
     }},
    {"local_db_run_batch", Mode::Ordered,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto identity = TRY(arg_text(a, "identityPublicKey", n));
         // This points into the argument object instead of copying it. That holds for a posted
         // task because the task owns its own copy of the arguments for as long as the body runs.
         Json const* statements = TRY(arg_present(a, "statements", n));
         return local_db_run_batch(c.state.local_db, c.env, identity, *statements);
     }},
    // The journal.
    {"journal_append", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         // The events are passed on as the raw value, so only their presence is settled here and
         // their shape is left to the journal.
         Json const* events = TRY(arg_present(a, "events", n));
         return journal::append_page_events(journal::current(c.state.journal), *events);
     }},
    {"journal_status", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return journal::journal_status(journal::current(c.state.journal));
     }},
    {"journal_open_dir", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return journal::open_journal_dir(journal::current(c.state.journal));
     }},
    // Tray and desktop settings.
    {"set_close_to_tray", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto enabled = TRY(arg_bool(a, "enabled", n));
         return json_answer(tray::set_close_to_tray(c.state.tray, c.env, enabled));
     }},
    {"get_close_to_tray", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         // A poisoned lock does not exist here: the flag is read under the tray's own mutex.
         std::lock_guard lock(c.state.tray.mutex);
         // The returned value is built before the guard is destroyed, so the flag is read while
         // the mutex is still held.
         return Json(c.state.tray.close_to_tray);
     }},
    {"tray_available", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         // Availability is read through its own load() and needs no lock, unlike the close-to-tray
         // flag above.
         return Json(c.state.tray.available.load());
     }},
    // LAN pairing.
    {"lan_pairing_start", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto token = TRY(arg_text(a, "token", n));
         return lan_pairing::start_command(c.state.lan_pairing, c.app, token, host_steady_clock(c.env));
     }},
    {"lan_pairing_stop", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return lan_pairing::stop_command(c.state.lan_pairing);
     }},
    // This host reports no idle time; callers treat null as unknown.
    {"system_idle_ms", Mode::Sync,
     [](CommandContext const&, Json const&, std::string const&) -> Result<Json> { return Json(nullptr); }},
    {"detect_activity", Mode::Async,
     [](CommandContext const&, Json const& a, std::string const& n) -> Result<Json> {
         // Only a missing key is reported from here. Everything about the shape of the value is
         // decided by the decoders in the activity code, which name the command themselves.
         Json const* want = TRY(arg_present(a, "want", n));
         return activity::detect_activity(*want);
     }},
    // Updates and the log browser.
    {"check_for_update", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         // When the updater cannot be configured, TRY returns that error and no check is started.
         return check_for_update(TRY(updater(c)));
     }},
    {"install_update", Mode::Async,
     [](CommandContext const& c, Json const&,
        std::string const&) -> Result<Json> { return install_update(TRY(updater(c))); }},
    {"open_log_browser", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> { return open_log_browser(c.app); }},

    // Built-in commands. Window controls and queries act on the window named by "label", else the caller.
    {"plugin:window|minimize", Mode::Sync, window_action<WindowAction::Minimize>},
    {"plugin:window|toggle_maximize", Mode::Sync, window_action<WindowAction::ToggleMaximize>},
    {"plugin:window|internal_toggle_maximize", Mode::Sync, window_action<WindowAction::ToggleMaximize>},
    {"plugin:window|close", Mode::Sync, window_action<WindowAction::Close>},
    {"plugin:window|start_dragging", Mode::Sync, window_action<WindowAction::StartDragging>},
    {"plugin:window|set_fullscreen", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const&) -> Result<Json> {
         return shell::set_fullscreen(*TRY(the_shell(c)), c.window, a);
     }},
    {"plugin:window|is_maximized", Mode::Sync, window_query<WindowQuery::IsMaximized>},
    {"plugin:window|is_visible", Mode::Sync, window_query<WindowQuery::IsVisible>},
    {"plugin:window|is_focused", Mode::Sync, window_query<WindowQuery::IsFocused>},
    {"plugin:window|is_fullscreen", Mode::Sync, window_query<WindowQuery::IsFullscreen>},
    {"plugin:window|title", Mode::Sync, window_query<WindowQuery::Title>},
    {"plugin:event|listen", Mode::Sync,
     [](CommandContext const& c, Json const& a,
        std::string const&) -> Result<Json> { return shell::listen(*TRY(the_shell(c)), c.window, a); }},
    {"plugin:event|unlisten", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const&) -> Result<Json> {
         return shell::unlisten(*TRY(the_shell(c)), c.window, a);
     }},
    {"plugin:event|emit", Mode::Sync, emit_event},
    {"plugin:event|emit_to", Mode::Sync, emit_event},
    {"plugin:app|version", Mode::Sync,
     [](CommandContext const& c, Json const&,
        std::string const&) -> Result<Json> { return Json(TRY(the_shell(c))->config().package.version); }},
    {"plugin:app|name", Mode::Sync,
     [](CommandContext const& c, Json const&,
        std::string const&) -> Result<Json> { return Json(TRY(the_shell(c))->config().package.name); }},
    {"plugin:app|identifier", Mode::Sync,
     [](CommandContext const& c, Json const&,
        std::string const&) -> Result<Json> { return Json(TRY(the_shell(c))->config().identifier); }},
    {"plugin:app|framework_version", Mode::Sync,
     [](CommandContext const&, Json const&, std::string const&) -> Result<Json> { return Json(LUMETTA_VERSION); }},
    {"plugin:shell|open", Mode::Sync,
     [](CommandContext const&, Json const& a, std::string const&) -> Result<Json> { return shell::open_command(a); }},
    {"plugin:autostart|is_enabled", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return json_answer(shell::autostart_enabled(c.env));
     }},
    {"plugin:autostart|enable", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         // Enable and disable share one function and differ only in the flag, so a change to one
         // direction reaches both.
         return json_answer(shell::set_autostart(c.env, true));
     }},
    {"plugin:autostart|disable", Mode::Sync,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return json_answer(shell::set_autostart(c.env, false));
     }},
    // The host's call engine, for web views without WebRTC.
    {"plugin:voice|engine_available", Mode::Sync,
     [](CommandContext const&, Json const&, std::string const&) -> Result<Json> { return voice::engine_available(); }},
    {"plugin:voice|connect", Mode::Async,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto url = TRY(arg_text(a, "url", n));
         auto token = TRY(arg_text(a, "token", n));
         return voice_engine(c).connect(url, token);
     }},
    {"plugin:voice|leave", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> { return voice_engine(c).leave(); }},
    {"plugin:voice|publish_microphone", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return voice_engine(c).publish_microphone();
     }},
    {"plugin:voice|set_microphone_muted", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto muted = TRY(arg_bool(a, "muted", n));
         return voice_engine(c).set_microphone_muted(muted);
     }},
    {"plugin:voice|set_deafened", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto deafened = TRY(arg_bool(a, "deafened", n));
         return voice_engine(c).set_deafened(deafened);
     }},
    {"plugin:voice|set_participant_volume", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto identity = TRY(arg_text(a, "identity", n));
         auto volume = TRY(arg_number(a, "volume", n));
         return voice_engine(c).set_participant_volume(identity, volume);
     }},
    {"plugin:voice|list_devices", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> { return voice_engine(c).list_devices(); }},
    {"plugin:voice|set_devices", Mode::Async,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         // Both devices may be null here, so the page can send a null where the other text
         // arguments need a string.
         auto input = TRY(arg_text_or_null(a, "input", n));
         auto output = TRY(arg_text_or_null(a, "output", n));
         return voice_engine(c).set_devices(input, output);
     }},
    {"plugin:voice|set_mic_setting", Mode::Sync,
     [](CommandContext const& c, Json const& a, std::string const& n) -> Result<Json> {
         auto id = TRY(arg_number(a, "id", n));
         // Decoded before the id is judged, so a call with id 2000 and no value reports the
         // missing value first.
         auto value = TRY(arg_number(a, "value", n));
         // The range is tested first because casting a double that does not fit an int is
         // undefined. Writing the test as a negation also refuses NaN, for which both comparisons
         // are false. Within the range the cast drops any fraction: 3.5 becomes 3, differs and is
         // refused, while 0 and 1000 both pass.
         if (!(id >= 0 && id <= 1000) || id != static_cast<int>(id)) return invalid_args("id", n, "a setting id is a whole number from 0 to 1000");
         return voice_engine(c).set_mic_setting(static_cast<int>(id), value);
     }},
    {"plugin:voice|stats", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> { return voice_engine(c).stats(); }},
    // The page checks for updates through the host's own commands; these answer the same way.
    {"plugin:updater|check", Mode::Async,
     [](CommandContext const& c, Json const&,
        std::string const&) -> Result<Json> { return check_for_update(TRY(updater(c))); }},
    {"plugin:updater|download_and_install", Mode::Async,
     [](CommandContext const& c, Json const&, std::string const&) -> Result<Json> {
         return install_update(TRY(updater(c)));
     }},
};

// Built on the first lookup and never changed afterwards. The language makes that initialisation
// thread-safe, so later lookups can read the map from several threads without a lock.
std::unordered_map<std::string, Command> const& by_name() {
    static auto const map = [] {
        std::unordered_map<std::string, Command> out;
        // emplace keeps the entry that is already there, so if two rows had the same name the
        // earlier one would answer and the later one would be ignored silently.
        for (auto const& command : kCommands) out.emplace(command.name, command);
        return out;
    }();
    return map;
}

}  // namespace

// The span views the constant array itself, so it stays valid for the whole run and keeps the
// order in which the rows are written, which the lookup map does not.
std::span<Command const> command_table() { return kCommands; }

// Returns false only for an unknown name, and then the reply has not been called, so the caller
// must answer. True means that the command was taken: a Sync reply has been given by then, while
// the others are given later from the pool.
bool dispatch_command(std::string const& name, Json const& args, CommandContext const& ctx, Reply const& reply) {
    auto const& table = by_name();
    auto it = table.find(name);
    if (it == table.end()) return false;
    Command const command = it->second;
    // Keys are read from an object only; anything else decodes as if no key were given.
    static Json const no_keys = Json::object();
    // Both choices are lvalues of the same type, so this binds a reference and copies nothing. A
    // null or [1, 2] is read as {}: commands without arguments still work, and a required key is
    // reported as missing.
    Json const& object = args.is_object() ? args : no_keys;
    if (command.mode == Mode::Sync) {
        // The body runs on the calling thread, which waits for it. Its error travels through the
        // same reply as a value would, so a failed command still counts as dispatched.
        reply(command.body(ctx, object, name));
        return true;
    }
    // The state, the application handle and the pool live until the process ends; the rest is copied.
    auto task = [call = ctx, command, object = object, name, reply] { reply(command.body(call, object, name)); };
    // Two cache writes dispatched one after the other enter the ordered queue in that sequence.
    // Async commands ask for no such order, so code that needs one between them has to wait for
    // the first reply.
    if (command.mode == Mode::Ordered)
        ctx.pool.post_in_order(std::move(task));
    else
        ctx.pool.post(std::move(task));
    return true;
}

// State and pool are captured by reference and must outlive the returned function. The environment
// reader is moved in, so the closure owns it.
shell::Dispatch make_dispatch(HostState& state, TaskPool& pool, EnvReader env) {
    return [&state, &pool, env = std::move(env)](shell::Shell& shell, shell::Window& caller, std::string const& name,
                                                 Json const& args, Reply reply) {
        // The shell goes in twice, as the application handle and as the pointer that the_shell
        // tests, so that test always passes for calls coming this way. The caller is identified by
        // its label, which lets a task on the pool name the window without holding a reference to
        // it.
        CommandContext ctx{state, shell, pool, env, &shell, caller.label};
        // The reply is still usable at this point, because dispatch_command takes it by reference
        // and copies it only into tasks that it posts.
        if (!dispatch_command(name, args, ctx, reply)) reply(make_error("Command " + short_quote(name) + " not found"));
    };
}

}  // namespace lumetta
