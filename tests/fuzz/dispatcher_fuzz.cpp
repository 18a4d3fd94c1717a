// Fuzz target over what the page sends the host: a bridge message (token, origin, frame, call
// text) decoded as the shell does, then dispatched to one of the commands that touch nothing
// outside a scratch directory. The first byte picks the command, or keeps the decoded name.
#include "app/command_table.h"
#include "lib/local_db.h"
#include "shell/bridge_call.h"
#include "support/fake_app.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using namespace lumetta;

namespace {

// Commands whose bodies stay in memory or in the scratch directory: no key store, network,
// windows, programs or journal.
constexpr char const* kCommands[] = {
    "load_signing_key", "sign_payload",  "load_encryption_key", "encrypt_dm",         "decrypt_dm",
    "local_db_query",   "local_db_run",  "get_close_to_tray",   "tray_available",     "system_idle_ms",
    "lan_pairing_stop", "keychain_nope", "Local_db_query",      "local_db_run_batch",
};

void check(bool ok) {
    if (!ok) std::abort();
}

struct World {
    // The host keeps caches open until exit; here they close first, as nothing else would.
    World() { note_stored_identity(state.local_db, Json(R"({"publicKey":"fuzz"})")); }
    ~World() { close_connections(state.local_db); }

    testing::ScratchDir scratch;
    HostState state;
    testing::FakeApp app;
    TaskPool pool{1};
    CommandContext ctx{state, app, pool, testing::env_of({{"XDG_DATA_HOME", scratch.path().string()}})};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 1), size - 1);
    std::string token;
    auto call = shell::decode_bridge_message(rest, "lumetta://localhost", token);
    if (call.is_error()) {
        // A refusal quotes at most a short part of what it refuses.
        check(call.error().size() < 512);
        return 0;
    }
    std::string name = data[0] < std::size(kCommands) ? kCommands[data[0]] : call.value().name;
    if (data[0] >= std::size(kCommands) && name.rfind("local_db", 0) != 0 && name != "system_idle_ms") return 0;
    Json args = call.value().args;
    // One cache file and fixed statements: the fuzzer varies the arguments, not the SQL.
    if (name.rfind("local_db", 0) == 0 && args.is_object()) {
        if (args.contains("identityPublicKey") && args["identityPublicKey"].is_string()) args["identityPublicKey"] = "fuzz";
        if (args.contains("sql") && args["sql"].is_string()) args["sql"] = name == "local_db_run" ? "SELECT 1 WHERE ? IS NULL AND 0" : "SELECT ? AS v";
        if (args.contains("statements") && args["statements"].is_array())
            for (auto& statement : args["statements"])
                if (statement.is_object() && statement.contains("sql") && statement["sql"].is_string())
                    statement["sql"] = "SELECT 1 WHERE ? IS NULL AND 0";
    }
    // The cache commands answer from the task pool.
    auto answer = std::make_shared<std::promise<Result<Json>>>();
    auto future = answer->get_future();
    bool const known =
        dispatch_command(name, args, world.ctx, [answer](Result<Json> r) { answer->set_value(std::move(r)); });
    if (!known) return 0;
    check(future.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
    Result<Json> const result = future.get();
    if (result.is_error()) check(result.error().size() < 512);
    return 0;
}
