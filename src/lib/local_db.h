#pragma once

#include "json.h"
#include "paths.h"
#include "result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lumetta {

inline constexpr int kCacheBusyTimeoutMs = 5000;

// A query's answer stays below these, so one call cannot take the host's memory.
inline constexpr std::size_t kMaxResultRows = 100'000;
inline constexpr std::size_t kMaxResultBytes = 64u << 20;
inline constexpr char kResultTooLarge[] =
    "the query's result is too large (more than 100000 rows or 64 MB): ask for fewer rows";
// local_db_run and local_db_query take one statement; local_db_exec runs several.
inline constexpr char kSeveralStatements[] =
    "the SQL text holds more than one statement: only local_db_exec runs several";

// The open message caches. One mutex for all of them: database work is serialised.
struct LocalDbState {
    std::mutex mutex;
    // Open caches by identity public key; they stay open until exit.
    std::map<std::string, sqlite3*> connections;
    // Prepared statements of each connection by SQL text, most recently used first.
    std::map<sqlite3*, std::vector<std::pair<std::string, sqlite3_stmt*>>> statements;
};

// One positional SQL parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Every character that is not an ASCII letter or digit becomes one "_" (per scalar, not per byte).
std::string sanitize_identity_key(std::string_view key);

// data_dir/cache_<sanitised key>.db
Result<std::filesystem::path> cache_path(EnvReader const& env, std::string_view identity_key);

// The page's parameter text: a JSON array of null, booleans, numbers and strings.
Result<std::vector<SqlValue>> json_params(std::string const& params_json);

// Opens (creating it 0600 when missing) a cache file with the ATTACH-denying authorizer.
Result<sqlite3*> open_cache(std::filesystem::path const& file, int busy_timeout_ms = kCacheBusyTimeoutMs);

// The connection for an identity, opened on first use. The caller holds state.mutex.
Result<sqlite3*> ensure_conn(LocalDbState& state, EnvReader const& env, std::string const& identity_key);

// The three ways the page drives a connection (the commands reuse prepared statements).
Result<void> exec_batch(sqlite3* db, std::string const& sql);
Result<void> run_statement(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params);
Result<Json> query_rows(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params);

// Closes every connection and removes every identity's cache file with its journal files, so a
// wiped identity leaves no message behind. The caller holds state.mutex.
Result<void> remove_caches(LocalDbState& state, EnvReader const& env);

// The three commands' bodies: each holds state.mutex for its whole run.
Result<Json> local_db_exec(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                           std::string const& sql);
Result<Json> local_db_run(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                          std::string const& sql, std::string const& params_json);
Result<Json> local_db_query(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                            std::string const& sql, std::string const& params_json);

// Finalizes the kept statements and closes every connection. The host never does (caches stay
// open until exit); tests and benchmarks do.
void close_connections(LocalDbState& state);

}  // namespace lumetta
