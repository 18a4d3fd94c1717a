// The message cache as the page uses it, through the command dispatcher, against raw sqlite3 doing
// the same on the same file: saving a page of 50 messages of history (one local_db_run_batch, one
// transaction, as the page's store does), a single write, and loading the channel. The statements
// and parameter rows are the page's own, printed by local_db_calls.mjs:
//   node bench/local_db_calls.mjs > calls.json && bench_local_db calls.json
#include "figure.h"
#include "lib/local_db.h"
#include "app/command_table.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace lumetta;

namespace {

// Tasks for the main thread run inline on the thread that posts them, so they are finished when
// run_on_main returns. Window operations report success and events are dropped.
class NoWindows final : public AppHandle {
public:
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const&) override { return false; }
    Result<void> show_window(std::string const&) override { return {}; }
    Result<void> hide_window(std::string const&) override { return {}; }
    Result<void> focus_window(std::string const&) override { return {}; }
    Result<void> close_window(std::string const&) override { return {}; }
    Result<void> create_window(config::WindowConfig const&) override { return {}; }
    void emit(std::string const&, Json const&) override {}
    void request_exit(std::optional<int>) override {}
};

// Exits with status 1 at the first failed step. The figures are printed after the last check, so a
// failed run prints none.
void must(bool ok, char const* what) {
    if (!ok) {
        std::fprintf(stderr, "bench failed: %s\n", what);
        std::exit(1);
    }
}

// Binds a JSON array by position. SQLite counts parameters from 1, so ["a", 5, null] binds text at
// 1, a 64-bit integer at 2 and NULL at 3.
void bind_all(sqlite3_stmt* stmt, Json const& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        int const at = static_cast<int>(i + 1);
        Json const& v = values[i];
        if (v.is_null()) sqlite3_bind_null(stmt, at);
        else if (v.is_number_integer()) sqlite3_bind_int64(stmt, at, v.get<std::int64_t>());
        else if (v.is_number()) sqlite3_bind_double(stmt, at, v.get<double>());
        else {
            // get_ref throws for a value that is not a string, so a boolean, array or object in a
            // row ends the run instead of being bound as something else.
            auto const& text = v.get_ref<std::string const&>();
            // SQLITE_TRANSIENT makes SQLite copy the text. raw_load passes a temporary array that
            // is gone before the first step, so a pointer into it would dangle.
            sqlite3_bind_text(stmt, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    must(argc == 2, "usage: bench_local_db calls.json (from bench/local_db_calls.mjs)");
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    // A missing or empty file leaves the text empty, and parse throws on that.
    Json const calls = Json::parse(text.str());

    std::string dir_pattern = "/tmp/lumetta-bench-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so dir_pattern holds the real path
    // afterwards.
    must(::mkdtemp(dir_pattern.data()) != nullptr, "temporary directory");
    std::filesystem::path dir = dir_pattern;
    std::string const home = dir.string();
    // Only the data directory is answered; every other variable reads as unset. raw_file below
    // relies on the host placing its caches under this directory.
    EnvReader env = [home](char const* name) -> std::optional<std::string> {
        if (std::string(name) == "XDG_DATA_HOME") return home;
        return std::nullopt;
    };
    HostState state;
    NoWindows app;
    TaskPool pool(1);
    CommandContext ctx{state, app, pool, env};
    // The cache commands answer from the task pool, as in the host.
    auto call = [&](char const* name, Json const& args) {
        // A promise cannot be copied. Behind a shared_ptr the reply callback can be, and the
        // promise stays alive until the callback has answered from the pool.
        auto answer = std::make_shared<std::promise<Result<Json>>>();
        auto future = answer->get_future();
        dispatch_command(name, args, ctx, [answer](Result<Json> r) { answer->set_value(std::move(r)); });
        // The wait is part of the timed work, so the host's figures include the trip to the pool
        // and back. The limit turns an answer that never comes into a failed run instead of a
        // hang.
        must(future.wait_for(std::chrono::seconds(60)) == std::future_status::ready, name);
        Result<Json> out = future.get();
        // Both arguments are evaluated before must looks at the first, so the error text may be
        // read only when there is an error.
        must(!out.is_error(), out.is_error() ? out.error().c_str() : name);
        return out.value();
    };
    // Only the stored identity's cache opens.
    auto store_identity = [&](std::string const& key) {
        // The identity goes in as a JSON string that itself contains JSON text, not as an object.
        note_stored_identity(state.local_db, Json(Json{{"publicKey", key}}.dump()));
    };
    // Host and raw side each have their own identity's file, so neither reads the other's rows.
    std::string const host_key = "bench-host_key", raw_key = "bench-raw_key";
    // The host creates the raw side's file too, so both sides start from the same schema. The host
    // key is stored last because the timed calls all use it; with the order reversed its cache
    // would not open.
    store_identity(raw_key);
    call("local_db_exec", {{"identityPublicKey", raw_key}, {"sql", calls["schema"]}});
    store_identity(host_key);
    call("local_db_exec", {{"identityPublicKey", host_key}, {"sql", calls["schema"]}});
    sqlite3* raw = nullptr;
    // This must match the path the host chose. With a wrong file name sqlite3_open would create an
    // empty database, and the mistake would show only when a statement is prepared.
    auto raw_file = dir / "q-vorn.lumetta" / ("cache_" + sanitize_identity_key(raw_key) + ".db");
    must(sqlite3_open(raw_file.c_str(), &raw) == SQLITE_OK, "raw open");
    // The journal settings the host's connections use, so the baseline pays the same for a commit.
    must(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK,
         "raw pragmas");

    std::string const insert = calls["insert"], select = calls["select"];
    // The page's calls as the bridge hands them to the dispatcher, made before the clock starts.
    auto run_args = [&](Json const& values) {
        return Json{{"identityPublicKey", host_key}, {"sql", insert}, {"paramsJson", values.dump()}};
    };
    Json statements = Json::array();
    for (auto const& values : calls["page"]) statements.push_back({{"sql", insert}, {"paramsJson", values.dump()}});
    Json const page_call = {{"identityPublicKey", host_key}, {"statements", statements}};
    Json const single_call = run_args(calls["single"]);
    // The parameters are server, then channel, in the same order as raw_load binds them.
    Json const load_call = {{"identityPublicKey", host_key},
                            {"sql", select},
                            {"paramsJson", Json::array({calls["server"], calls["channel"]}).dump()}};

    // Several rows in one transaction, as the batch writes them.
    auto raw_insert = [&](Json const& rows) {
        // Preparing happens inside the timed body, once per call: a page of 50 rows costs one
        // prepare and 50 rounds of bind, step and reset.
        sqlite3_stmt* stmt = nullptr;
        must(sqlite3_prepare_v2(raw, insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "prepare");
        // A single row commits by itself in autocommit mode. Without BEGIN a page of 50 would pay
        // for 50 commits.
        if (rows.size() > 1)
            must(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
        for (auto const& values : rows) {
            bind_all(stmt, values);
            must(sqlite3_step(stmt) == SQLITE_DONE, "step");
            // Binding to a statement that has been stepped and not reset is refused, so the next
            // row needs this.
            sqlite3_reset(stmt);
        }
        if (rows.size() > 1) must(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
        sqlite3_finalize(stmt);
    };
    // Set by raw_load and checked once after the timing, so the raw side is known to have read the
    // full channel.
    std::size_t loaded = 0;
    auto raw_load = [&] {
        sqlite3_stmt* stmt = nullptr;
        must(sqlite3_prepare_v2(raw, select.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "prepare");
        bind_all(stmt, Json::array({calls["server"], calls["channel"]}));
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The pointer is valid only until the next step, hence the copy into the row. NULL
                // becomes an empty string.
                auto const* value = sqlite3_column_text(stmt, c);
                row.emplace_back(value ? reinterpret_cast<char const*>(value) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        loaded = rows.size();
    };

    // Wrapped in an outer array so that raw_insert sees one row and skips the explicit
    // transaction.
    Json const single_rows = Json::array({calls["single"]});
    auto save =
        bench::interleaved_ns({[&] { call("local_db_run_batch", page_call); }, [&] { raw_insert(calls["page"]); }});
    auto single = bench::interleaved_ns({[&] { call("local_db_run", single_call); }, [&] { raw_insert(single_rows); }});
    // 51 is the page's 50 messages plus the single one, so both saves must run first. The count
    // holds only if writing the same message again adds no row.
    auto load = bench::interleaved_ns({[&] { must(call("local_db_query", load_call).size() == 51, "host rows"); },
                                       [&] { raw_load(); }});
    must(loaded == 51, "raw rows");

    auto us = [](std::vector<double> ns) {
        for (double& v : ns) v /= 1000;
        return ns;
    };
    char const* same = "raw sqlite3 doing the same on its own file, with the host's journal settings and the statement prepared once";
    bench::figure(
        "message cache: saving a page of 50 messages of history as the page does (one local_db_run_batch call)",
        us(save[0]), us(save[1]), same, "us");
    bench::figure("message cache: one message written (one local_db_run call)", us(single[0]), us(single[1]), same,
                  "us");
    bench::figure("message cache: loading a channel of 51 messages (one local_db_query call, rows as objects)",
                  us(load[0]), us(load[1]), "raw sqlite3 reading the same rows as text", "us");

    // The raw connection is closed before the directory holding its file is removed.
    sqlite3_close(raw);
    close_connections(state.local_db);
    std::filesystem::remove_all(dir);
    return 0;
}
