#pragma once

#include "json.h"
#include "paths.h"
#include "result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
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

// A batch holds at most this much; a page of history is far below it.
inline constexpr std::size_t kMaxBatchStatements = 10'000;
inline constexpr std::size_t kMaxBatchBytes = 64u << 20;
inline constexpr char kBatchTooLarge[] =
    "the batch is too large (more than 10000 statements or 64 MB): send it in parts";
inline constexpr char kBatchControlsTransaction[] =
    "a batch is one transaction of its own: it cannot begin, end or roll back one";
// Only the identity in the key store has a cache: a wiped one must not get its file back.
inline constexpr char kNotTheStoredIdentity[] =
    "no message cache for this identity: it is not the identity stored on this computer";

// The open message caches. One mutex for all of them: database work is serialised.
struct LocalDbState {
    std::mutex mutex;
    // The public key of the identity record in the key store, as the key-store commands last read
    // or wrote it; the only key whose cache opens. None at start, after a wipe, or when the entry
    // holds no identity record.
    std::optional<std::string> identity;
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

// Takes note of the key store's identity entry as it was read or written: its text, or null when
// there is none. Takes state.mutex.
void note_stored_identity(LocalDbState& state, Json const& entry);

// The connection for an identity, opened on first use; refused for any key but the stored
// identity's. The caller holds state.mutex.
Result<sqlite3*> ensure_conn(LocalDbState& state, EnvReader const& env, std::string const& identity_key);

// The three ways the page drives a connection (the commands reuse prepared statements).
Result<void> exec_batch(sqlite3* db, std::string const& sql);
Result<void> run_statement(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params);
Result<Json> query_rows(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params);

// Closes every connection and removes every identity's cache file with its journal files, so a
// wiped identity leaves no message behind. The caller holds state.mutex.
Result<void> remove_caches(LocalDbState& state, EnvReader const& env);

// The commands' bodies: each holds state.mutex for its whole run.
Result<Json> local_db_exec(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                           std::string const& sql);
Result<Json> local_db_run(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                          std::string const& sql, std::string const& params_json);
Result<Json> local_db_query(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                            std::string const& sql, std::string const& params_json);
// Runs each element of `statements` ({"sql", "paramsJson"}, each as local_db_run takes them) in one
// transaction: all of them or, when one fails, none, with an error that names the statement's index.
Result<Json> local_db_run_batch(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                                Json const& statements);

// Finalizes the kept statements and closes every connection. The host never does (caches stay
// open until exit); tests and benchmarks do.
void close_connections(LocalDbState& state);

}  // namespace lumetta
