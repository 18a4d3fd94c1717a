// The message cache through the command dispatcher against raw sqlite3 on the same file:
// a 100-row query and a 1,000-row insert in one transaction. Prints each ratio; goal < 2x.
#include "lib/local_db.h"
#include "app/command_table.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace lumetta;

namespace {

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

template <typename F>
double time_us(F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void must(bool ok, char const* what) {
    if (!ok) {
        std::fprintf(stderr, "bench failed: %s\n", what);
        std::exit(1);
    }
}

constexpr char const* kInsert = "INSERT INTO cached_messages (channel_key, id, body, created_at) VALUES (?, ?, ?, ?)";
constexpr char const* kSelect =
    "SELECT channel_key, id, body, created_at FROM cached_messages WHERE channel_key = ? ORDER BY created_at DESC "
    "LIMIT 100";

}  // namespace

int main() {
    std::string dir_pattern = "/tmp/lumetta-bench-XXXXXX";
    must(::mkdtemp(dir_pattern.data()) != nullptr, "temporary directory");
    std::filesystem::path dir = dir_pattern;
    std::string const home = dir.string();
    EnvReader env = [home](char const* name) -> std::optional<std::string> {
        if (std::string(name) == "XDG_DATA_HOME") return home;
        return std::nullopt;
    };
    HostState state;
    NoWindows app;
    TaskPool pool(1);
    CommandContext ctx{state, app, pool, env};
    auto call = [&](char const* name, Json const& args) {
        Result<Json> out = make_error("no answer");
        dispatch_command(name, args, ctx, [&](Result<Json> r) { out = std::move(r); });
        must(!out.is_error(), out.is_error() ? out.error().c_str() : name);
        return out.value();
    };
    std::string const key = "bench-identity_key";
    call("local_db_exec", {{"identityPublicKey", key},
                           {"sql",
                            "CREATE TABLE cached_messages (channel_key TEXT, id INTEGER, body TEXT, created_at "
                            "INTEGER, PRIMARY KEY (channel_key, id))"}});

    sqlite3* raw = nullptr;
    must(sqlite3_open((dir / "q-vorn.lumetta" / ("cache_" + sanitize_identity_key(key) + ".db")).c_str(), &raw) ==
             SQLITE_OK,
         "raw open");
    std::string const body(200, 'm');
    int batch = 0;  // raw rounds' channels

    // The page's calls as the bridge hands them to the dispatcher, made before the clock starts.
    auto page_calls = [&](std::string const& channel) {
        std::vector<Json> calls;
        for (int i = 0; i < 1000; ++i)
            calls.push_back({{"identityPublicKey", key},
                             {"sql", kInsert},
                             {"paramsJson", Json::array({channel, i, body, 1700000000000 + i}).dump()}});
        return calls;
    };
    Json const begin = {{"identityPublicKey", key}, {"sql", "BEGIN"}};
    Json const commit = {{"identityPublicKey", key}, {"sql", "COMMIT"}};
    std::vector<Json> inserts;
    auto host_insert_once = [&] {
        call("local_db_exec", begin);
        for (auto const& args : inserts) call("local_db_run", args);
        call("local_db_exec", commit);
    };
    auto raw_insert_once = [&] {
        std::string channel = "raw" + std::to_string(batch++);
        must(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
        sqlite3_stmt* stmt = nullptr;
        must(sqlite3_prepare_v2(raw, kInsert, -1, &stmt, nullptr) == SQLITE_OK, "prepare");
        for (int i = 0; i < 1000; ++i) {
            sqlite3_bind_text(stmt, 1, channel.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, i);
            sqlite3_bind_text(stmt, 3, body.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 4, 1700000000000 + i);
            must(sqlite3_step(stmt) == SQLITE_DONE, "step");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        must(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    };
    std::size_t rows = 0;
    Json const query = {{"identityPublicKey", key}, {"sql", kSelect}, {"paramsJson", "[\"host0\"]"}};
    auto host_query_once = [&] {
        rows = call("local_db_query", query).size();
        must(rows == 100, "host rows");
    };
    auto raw_query_once = [&] {
        struct Row {
            std::string channel, body;
            sqlite3_int64 id, at;
        };
        std::vector<Row> out;
        sqlite3_stmt* stmt = nullptr;
        must(sqlite3_prepare_v2(raw, kSelect, -1, &stmt, nullptr) == SQLITE_OK, "prepare");
        sqlite3_bind_text(stmt, 1, "host0", -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back({reinterpret_cast<char const*>(sqlite3_column_text(stmt, 0)),
                           reinterpret_cast<char const*>(sqlite3_column_text(stmt, 2)), sqlite3_column_int64(stmt, 1),
                           sqlite3_column_int64(stmt, 3)});
        sqlite3_finalize(stmt);
        must(out.size() == 100, "raw rows");
    };

    // Rounds alternate between the two sides so a busy machine slows both alike; the best round counts.
    double host_insert = 1e300, raw_insert = 1e300, host_query = 1e300, raw_query = 1e300;
    for (int round = 0; round < 15; ++round) {
        inserts = page_calls("host" + std::to_string(round));
        host_insert = std::min(host_insert, time_us(host_insert_once));
        raw_insert = std::min(raw_insert, time_us(raw_insert_once));
    }
    for (int round = 0; round < 100; ++round) {
        host_query = std::min(host_query, time_us(host_query_once));
        raw_query = std::min(raw_query, time_us(raw_query_once));
    }

    std::printf("local_db insert 1000 rows in one transaction: dispatcher %.0f us, raw sqlite3 %.0f us, ratio %.2fx\n",
                host_insert, raw_insert, host_insert / raw_insert);
    std::printf("local_db query 100 rows: dispatcher %.0f us, raw sqlite3 %.0f us, ratio %.2fx\n", host_query,
                raw_query, host_query / raw_query);

    sqlite3_close(raw);
    close_connections(state.local_db);
    std::filesystem::remove_all(dir);
    return 0;
}
