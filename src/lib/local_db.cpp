/*
 * Runs the page's SQL on one SQLite file per identity key and gives the answers back as JSON.
 * Parameters and batches are decoded and checked first, without a lock; the commands then hold the
 * state's mutex through the identity check, the connection lookup and the SQL itself. No command
 * gets a connection until note_stored_identity has recorded the same key. Connections and their
 * compiled statements live in the shared state and are reused between calls, so a borrowed
 * statement must be reset and unbound after use and finalized before its connection closes.
 */
#include "local_db.h"

#include "command_args.h"
#include "untrusted_json.h"
#include "utf8_lossy.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace lumetta {

namespace {

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Reads the connection's latest error, so it must run before another SQLite call on the same
// connection replaces the message.
Error sqlite_error(sqlite3* db) { return make_error(sqlite3_errmsg(db)); }

// The array also holds a terminating NUL, so the search below passes only its first two
// characters.
constexpr char kCommentEnd[] = "*/";

// The page's SQL may not reach other files: ATTACH and VACUUM INTO are refused. Plain VACUUM
// attaches a private temporary database (no file name) and is allowed. fts3_tokenizer would hand
// the page a process address.
int authorize(void*, int action, char const* first, char const* second, char const*, char const*) {
    // SQLite passes a null name when the file name is not a plain literal, and that is refused
    // too, since the target cannot be judged here.
    if (action == SQLITE_ATTACH) return first && *first == '\0' ? SQLITE_OK : SQLITE_DENY;
    if (action == SQLITE_FUNCTION && second && sqlite3_stricmp(second, "fts3_tokenizer") == 0) return SQLITE_DENY;
    return SQLITE_OK;
}

// SQLite stops reading at a NUL, which would drop the rest of the text without a word.
Result<void> check_sql_text(std::string const& sql) {
    if (sql.find('\0') != std::string::npos) return make_error("the SQL text holds a NUL character");
    // The length is later passed to SQLite as an int, and a larger size would not fit.
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) return make_error("the SQL text is too long");
    return {};
}

// The first character of a text that is not white space, a semicolon or a comment.
char const* skip_blank(char const* at, char const* end) {
    // Each turn drops one blank, one semicolon or one whole comment. For "-- a\n; SELECT 1" it
    // jumps to the line break, then steps over the break, the semicolon and the space, and returns
    // the address of the S.
    while (at < end) {
        if (std::isspace(static_cast<unsigned char>(*at)) || *at == ';') {
            ++at;
        } else if (end - at >= 2 && at[0] == '-' && at[1] == '-') {
            at = std::find(at, end, '\n');
        } else if (end - at >= 2 && at[0] == '/' && at[1] == '*') {
            char const* close = std::search(at + 2, end, kCommentEnd, kCommentEnd + 2);
            at = close == end ? end : close + 2;
        } else {
            return at;
        }
    }
    return end;
}

// Whether the rest of a text holds anything besides white space, semicolons and comments.
bool holds_more_sql(char const* at, char const* end) { return skip_blank(at, end) != end; }

// Whether a statement begins, ends or rolls back a transaction or a savepoint: its first word
// says so.
bool controls_transaction(std::string const& sql) {
    char const* at = skip_blank(sql.data(), sql.data() + sql.size());
    char const* end = sql.data() + sql.size();
    std::string word;
    while (at < end && word.size() < 10 && std::isalpha(static_cast<unsigned char>(*at)))
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*at++))));
    // The word goes on past what was read, as in "COMMIT1" or a word of more than ten letters, so
    // it is none of the controls.
    if (at < end && std::isalnum(static_cast<unsigned char>(*at))) return false;
    for (char const* control : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"})
        if (word == control) return true;
    return false;
}

// One statement only: a second one would otherwise be dropped without a word.
Result<Stmt> prepare_first(sqlite3* db, std::string const& sql) {
    // The check must come first: it rules out the NUL that would cut the text short and a size
    // that the int cast below could not hold.
    TRY(check_sql_text(sql));
    sqlite3_stmt* raw = nullptr;
    char const* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return sqlite_error(db);
    }
    Stmt stmt(raw);
    // SQLite reports success with a null statement when the text is empty or only a comment.
    if (!stmt) return make_error("the SQL text holds no statement");
    // The tail points just behind the first statement. "SELECT 1; -- x" passes, while "SELECT 1;
    // SELECT 2" is refused before anything has run.
    if (holds_more_sql(tail, sql.data() + sql.size())) return make_error(kSeveralStatements);
    return stmt;
}

// Binds the values in order to a statement that must be freshly prepared or reset. The count has
// to match exactly; with two places, five values are reported as "Got 3, needed 2" and one value
// as "Got 1, needed 2".
Result<void> bind_all(sqlite3* db, sqlite3_stmt* stmt, std::vector<SqlValue> const& params) {
    std::size_t const needed = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
    if (params.size() != needed) {
        // Binding stops at the first value without a place, so an excess counts as one more.
        std::size_t const got = params.size() < needed ? params.size() : needed + 1;
        return make_error("Wrong number of parameters passed to query. Got " + std::to_string(got) + ", needed " +
                          std::to_string(needed));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers its parameters from 1.
        int const index = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        SqlValue const& value = params[i];
        if (std::holds_alternative<std::nullptr_t>(value)) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (auto const* integer = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt, index, *integer);
        } else if (auto const* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt, index, *real);
        } else {
            auto const& text = std::get<std::string>(value);
            // The values outlive the statement's use: bindings are cleared before the caller's values go.
            rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) return sqlite_error(db);
    }
    return {};
}

// Turns one column of the current row into JSON by the type the value has in this row, not by the
// declared column type. A BLOB comes back as null, just like a real NULL.
Json column_json(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(stmt, column);
            // SQLite can hold an infinity, for which JSON has no number, so it becomes null.
            return std::isfinite(value) ? Json(value) : Json(nullptr);
        }
        case SQLITE_TEXT: {
            auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(stmt, column));
            // The size is asked for after the text, because fetching the text may convert it to
            // UTF-8 and change its length. It is a byte count, so a NUL inside the text does not
            // cut it short.
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            return Json(utf8_lossy_subparts(std::string_view(text ? text : "", text ? size : 0)));
        }
        default:
            return Json(nullptr);  // NULL and BLOB
    }
}

// nlohmann's messages start with an internal tag the page has no use for, and end with the
// token last read, which can be a whole argument.
std::string json_reader_message(std::string what) {
    if (!what.empty() && what[0] == '[') {
        auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return short_quote(what, 200);
}

constexpr std::size_t kCachedStatements = 16;

// A borrowed statement goes back reset and unbound, so none keeps a transaction open between calls.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Runs a statement that should give no rows, for run_statement, local_db_run and the batch. The
// error text is built before the reset on exit runs, so it still describes the failed step.
Result<void> run_prepared(sqlite3* db, sqlite3_stmt* stmt, std::vector<SqlValue> const& params) {
    ResetOnExit reset{stmt};
    TRY(bind_all(db, stmt, params));
    int rc = sqlite3_step(stmt);
    // The statement has already run up to its first row by now; the reset on exit ends it there.
    if (rc == SQLITE_ROW) return make_error("Execute returned results - did you mean to call query?");
    if (rc != SQLITE_DONE) return sqlite_error(db);
    return {};
}

// Roughly what a value adds to the answer's JSON text.
std::size_t answer_bytes(Json const& value) {
    // The two extra bytes are the quotes; escapes are not counted. The longest 64-bit integer
    // takes 20 characters.
    return value.is_string() ? value.get_ref<std::string const&>().size() + 2 : 20;
}

// A refused answer can leave a large heap behind; give its free pages back.
Error too_large() {
    ::malloc_trim(0);
    return make_error(kResultTooLarge);
}

// Steps through the rows and gathers them as an array of objects keyed by column name; no rows
// give an empty array. Both limits are checked while reading, so an oversized answer is dropped
// early instead of being built in full.
Result<Json> query_prepared(sqlite3* db, sqlite3_stmt* stmt, std::vector<SqlValue> const& params) {
    ResetOnExit reset{stmt};
    TRY(bind_all(db, stmt, params));
    // Names are read once the first row is there: a kept statement that the schema outdated is
    // prepared again by that step, and may then have other columns.
    int columns = -1;
    std::vector<std::string> names;
    Json rows = Json::array();
    std::size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Reached only when one more row has arrived, so an answer of exactly kMaxResultRows rows
        // is still given.
        if (rows.size() >= kMaxResultRows) {
            // The rows must be freed before too_large runs, or the trim would find few free pages
            // to return.
            rows = Json();
            return too_large();
        }
        if (columns < 0) {
            columns = sqlite3_column_count(stmt);
            for (int i = 0; i < columns; ++i) {
                char const* name = sqlite3_column_name(stmt, i);
                // The names are copied, as SQLite's own pointers do not last beyond the statement.
                names.push_back(utf8_lossy_subparts(name ? name : ""));
            }
        }
        Json row = Json::object();
        // Later columns overwrite earlier ones of the same name.
        for (int i = 0; i < columns; ++i) {
            auto const& name = names[static_cast<std::size_t>(i)];
            Json value = column_json(stmt, i);
            // A column "body" holding "hello" adds 4 + 4 + 7 = 15; an integer column "id" adds 2 +
            // 4 + 20 = 26. Columns that share a name each count, though only the last one stays in
            // the row.
            bytes += name.size() + 4 + answer_bytes(value);
            row[name] = std::move(value);
        }
        if (bytes > kMaxResultBytes) {
            rows = Json();
            row = Json();
            return too_large();
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return sqlite_error(db);
    return rows;
}

// The page sends the same few statements again and again; preparing one costs more than running it.
Result<sqlite3_stmt*> cached_statement(LocalDbState& state, sqlite3* db, std::string const& sql) {
    // The list is ordered by last use, the newest first, and a match needs exactly the same SQL
    // text. The cache owns the statement it returns, so a caller may use it only under the state's
    // mutex and must not finalize it.
    auto& cache = state.statements[db];
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first != sql) continue;
        // Moves the hit to the front and keeps the order of the others: a hit on C turns A, B, C
        // into C, A, B.
        std::rotate(cache.begin(), it, it + 1);
        return cache.front().second;
    }
    // Preparing comes before evicting, so SQL that fails to compile costs no kept statement and is
    // not cached itself.
    Stmt fresh = TRY(prepare_first(db, sql));
    if (cache.size() >= kCachedStatements) {
        // The statement used longest ago makes room. The pointer in the list is raw, so it has to
        // be finalized by hand before its entry goes.
        sqlite3_finalize(cache.back().second);
        cache.pop_back();
    }
    cache.insert(cache.begin(), {sql, fresh.release()});
    return cache.front().second;
}

}  // namespace

// Keeps ASCII letters and digits and writes one underscore for each other character, so "a/b+c"
// becomes "a_b_c". No slash or dot survives, which keeps the file name inside the data directory.
// Different keys can give the same result, as "a+b" and "a/b" do.
std::string sanitize_identity_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    std::size_t pos = 0;
    while (pos < key.size()) {
        int length = utf8_scalar_length(key, pos);
        char c = key[pos];
        bool keep = length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        out.push_back(keep ? c : '_');
        // A length that is not positive marks bytes that are no valid character; its absolute
        // value says how many to skip.
        pos += static_cast<std::size_t>(length > 0 ? length : -length);
    }
    return out;
}

// The key "ab+c" gives "cache_ab_c.db". remove_caches finds the files by this prefix and suffix,
// so they must change together.
Result<std::filesystem::path> cache_path(EnvReader const& env, std::string_view identity_key) {
    auto dir = TRY(data_dir(env));
    return dir / ("cache_" + sanitize_identity_key(identity_key) + ".db");
}

namespace {

// Reads a flat array of scalars straight into values, without building a document first. Anything
// else makes it stop, and the document reader then says what is wrong.
class FlatArrayReader : public nlohmann::json_sax<Json> {
public:
    explicit FlatArrayReader(std::vector<SqlValue>& out) : m_out(out) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(std::int64_t{value ? 1 : 0}); }
    bool number_integer(number_integer_t value) override { return add(std::int64_t{value}); }
    bool number_unsigned(number_unsigned_t value) override {
        // SQLite integers are signed: 9223372036854775807 stays an integer, and
        // 9223372036854775808 becomes a double, which may lose low digits.
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return add(static_cast<std::int64_t>(value));
        return add(static_cast<double>(value));
    }
    bool number_float(number_float_t value, string_t const&) override { return add(double{value}); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return false; }
    bool key(string_t&) override { return false; }
    bool end_object() override { return false; }
    bool start_array(std::size_t) override {
        // A second opening means a nested array, which has no SQL value.
        if (m_opened) return false;
        m_opened = true;
        return true;
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    bool add(SqlValue value) {
        // A scalar before any array, as in the text "5", stops the reader.
        if (!m_opened) return false;
        m_out.push_back(std::move(value));
        return true;
    }
    std::vector<SqlValue>& m_out;
    bool m_opened = false;
};

}  // namespace

// Turns the JSON text of an array into values to bind. The quick reader handles valid input; what
// it refuses is read again as a document to find a precise message. Both readers convert booleans
// and large numbers alike, and a change to one belongs in the other.
Result<std::vector<SqlValue>> json_params(std::string const& params_json) {
    // Half an emoji in a message must not cost the whole row.
    std::string const text = replace_lone_surrogates(params_json);
    std::vector<SqlValue> fast;
    FlatArrayReader reader(fast);
    // Values gathered before a refusal stay in this vector and are not used further.
    if (Json::sax_parse(text, &reader)) return fast;

    // The depth is checked before the parser builds a document from the text.
    if (json_nests_deeper(text)) return make_error("the parameters nest deeper than 128 levels");
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (Json::exception const& e) {
        return make_error(json_reader_message(e.what()));
    }
    if (!parsed.is_array()) return make_error(type_mismatch(parsed, "a sequence"));
    std::vector<SqlValue> values;
    values.reserve(parsed.size());
    for (auto const& element : parsed) {
        switch (element.type()) {
            case Json::value_t::null:
                values.emplace_back(nullptr);
                break;
            case Json::value_t::boolean:
                values.emplace_back(std::int64_t{element.get<bool>() ? 1 : 0});
                break;
            case Json::value_t::number_integer:
                values.emplace_back(element.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned: {
                auto value = element.get<std::uint64_t>();
                if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    values.emplace_back(static_cast<std::int64_t>(value));
                else
                    values.emplace_back(static_cast<double>(value));
                break;
            }
            case Json::value_t::number_float:
                values.emplace_back(element.get<double>());
                break;
            case Json::value_t::string:
                values.emplace_back(element.get<std::string>());
                break;
            default:
                // An array or object as an element ends here. The replace handler keeps dump from
                // throwing on text that is not valid UTF-8.
                return make_error("unsupported param value: " +
                                  short_quote(element.dump(-1, ' ', false, Json::error_handler_t::replace)));
        }
    }
    return values;
}

// Opens a cache file with the settings the page's SQL depends on. On success the caller owns the
// connection; on each failure after the open it is closed here.
Result<sqlite3*> open_cache(std::filesystem::path const& file, int busy_timeout_ms) {
    // SQLite would create the file 0644; messages are private, and its journals copy this mode.
    int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return make_error("could not create " + file.string() + ": " + std::strerror(errno));
    struct stat st {};
    // The creation mode does not touch a file that already existed, so its group and other bits
    // are cleared: 0644 & 0700 leaves 0600.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);

    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's own lock on the connection, so threads must take turns; the
    // commands do so through the state's mutex.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // as well. Closing null does nothing.
        sqlite3_close(db);
        return make_error(message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busy_timeout_ms);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Ordinary SQL may not corrupt the file (writable_schema, schema writes, journal_mode=OFF).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A commit costs no fsync on the window's thread; the page asks for a synced commit
    // (synchronous=FULL) where it must survive a power cut, as for the outbox.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        return make_error(message);
    }
    // SQLite asks the authorizer while it compiles a statement, so it must be set before the
    // page's first statement is prepared.
    sqlite3_set_authorizer(db, authorize, nullptr);
    return db;
}

// Records the public key from the stored identity text. An entry that is not text, does not parse,
// or has no publicKey or an empty one clears the recorded key, and ensure_conn then refuses every
// key.
void note_stored_identity(LocalDbState& state, Json const& entry) {
    std::optional<std::string> key;
    if (entry.is_string()) {
        auto const& text = entry.get_ref<std::string const&>();
        // With exceptions off, bad JSON gives a discarded value, which fails the object test
        // below.
        Json record = json_nests_deeper(text) ? Json() : Json::parse(text, nullptr, false);
        if (record.is_object()) {
            auto found = record.find("publicKey");
            if (found != record.end() && found->is_string() && !found->get_ref<std::string const&>().empty())
                key = found->get<std::string>();
        }
    }
    std::lock_guard lock(state.mutex);
    state.identity = std::move(key);
}

// Returns the open connection for the key or opens one. The caller must hold the state's mutex.
// The identity is compared before the lookup, so a connection left open for an earlier identity is
// not handed out.
Result<sqlite3*> ensure_conn(LocalDbState& state, EnvReader const& env, std::string const& identity_key) {
    if (state.identity != identity_key) return make_error(kNotTheStoredIdentity);
    if (auto it = state.connections.find(identity_key); it != state.connections.end()) return it->second;
    auto file = TRY(cache_path(env, identity_key));
    TRY(ensure_private_dir(file.parent_path()));
    sqlite3* db = TRY(open_cache(file));
    // Keyed by the raw key: two keys that sanitise alike share the file, not the connection.
    state.connections.emplace(identity_key, db);
    return db;
}

// Runs the statements of a text one after another and discards their rows. It opens no
// transaction, so when a later statement fails, the effects of earlier ones remain unless the
// caller rolls them back.
Result<void> exec_batch(sqlite3* db, std::string const& sql) {
    TRY(check_sql_text(sql));
    char const* tail = sql.data();
    char const* const end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        char const* next = nullptr;
        // Each statement is compiled only after the one before it has run, so "CREATE TABLE t(a);
        // INSERT INTO t VALUES(1)" finds its table.
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &raw, &next) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return sqlite_error(db);
        }
        Stmt stmt(raw);
        // Without progress the loop would never end.
        if (next == tail) break;
        tail = next;
        if (!stmt) continue;  // only white space or a comment
        int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_error(db);
    }
    return {};
}

// This and query_rows prepare a statement for one use and finalize it on return, without touching
// the cache. The statement outlives the reset inside the helper.
Result<void> run_statement(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params) {
    Stmt stmt = TRY(prepare_first(db, sql));
    return run_prepared(db, stmt.get(), params);
}

Result<Json> query_rows(sqlite3* db, std::string const& sql, std::vector<SqlValue> const& params) {
    Stmt stmt = TRY(prepare_first(db, sql));
    return query_prepared(db, stmt.get(), params);
}

// Statements go first, since sqlite3_close refuses a connection that still has some. Their lists
// are keyed by the connection's address, which a later connection could get again, so they must
// not outlast it. No lock is taken here, so no other thread may be using the state.
void close_connections(LocalDbState& state) {
    for (auto& [db, cache] : state.statements)
        for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
    state.statements.clear();
    for (auto& [key, db] : state.connections) sqlite3_close(db);
    state.connections.clear();
}

// Closes the connections and deletes the cache files of all identities with their journals. A
// missing directory counts as done. The first file that cannot be removed ends the work, and those
// already deleted stay deleted.
Result<void> remove_caches(LocalDbState& state, EnvReader const& env) {
    close_connections(state);
    auto dir = TRY(data_dir(env));
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    // Names are collected before deleting, so the directory does not change while it is being
    // listed.
    std::vector<std::filesystem::path> files;
    for (auto const& entry : std::filesystem::directory_iterator(dir, ec)) {
        auto const name = entry.path().filename().string();
        bool const cache = name.rfind("cache_", 0) == 0 &&
                           (name.ends_with(".db") || name.ends_with(".db-wal") || name.ends_with(".db-shm") ||
                            name.ends_with(".db-journal"));
        if (cache) files.push_back(entry.path());
    }
    if (ec) return make_error("could not list " + dir.string() + ": " + ec.message());
    for (auto const& file : files) {
        // A file that has vanished since the listing is no error.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return make_error("could not remove " + file.string() + ": " + std::strerror(errno));
    }
    return {};
}

Result<Json> local_db_exec(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                           std::string const& sql) {
    std::lock_guard lock(state.mutex);
    sqlite3* db = TRY(ensure_conn(state, env, identity_public_key));
    TRY(exec_batch(db, sql));
    return Json(nullptr);
}

Result<Json> local_db_run(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                          std::string const& sql, std::string const& params_json) {
    // Malformed parameters are reported before the lock is taken and before the identity is
    // checked.
    auto params = TRY(json_params(params_json));
    std::lock_guard lock(state.mutex);
    sqlite3* db = TRY(ensure_conn(state, env, identity_public_key));
    sqlite3_stmt* stmt = TRY(cached_statement(state, db, sql));
    TRY(run_prepared(db, stmt, params));
    return Json(nullptr);
}

Result<Json> local_db_query(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                            std::string const& sql, std::string const& params_json) {
    auto params = TRY(json_params(params_json));
    // Held until the function returns, because another thread could otherwise evict the borrowed
    // statement or use the same connection.
    std::lock_guard lock(state.mutex);
    sqlite3* db = TRY(ensure_conn(state, env, identity_public_key));
    sqlite3_stmt* stmt = TRY(cached_statement(state, db, sql));
    return query_prepared(db, stmt, params);
}

namespace {

struct BatchStatement {
    std::string sql;
    std::vector<SqlValue> params;
};

// The index counts from 0, so a failure in the first of three reads "statement 0 of 3: ...".
Error in_batch(std::size_t index, std::size_t count, std::string const& message) {
    return make_error("statement " + std::to_string(index) + " of " + std::to_string(count) + ": " + message);
}

// Every statement is read and checked before any of them runs.
Result<std::vector<BatchStatement>> batch_statements(Json const& statements) {
    static std::string const command = "local_db_run_batch";
    if (!statements.is_array()) return invalid_args("statements", command, type_mismatch(statements, "a sequence"));
    std::size_t const count = statements.size();
    if (count > kMaxBatchStatements) return make_error(kBatchTooLarge);
    std::vector<BatchStatement> out;
    out.reserve(count);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Json const& element = statements[i];
        if (!element.is_object())
            return in_batch(i, count, type_mismatch(element, "an object with sql and paramsJson"));
        auto sql = arg_text(element, "sql", command);
        if (sql.is_error()) return in_batch(i, count, sql.error());
        auto params_json = arg_text(element, "paramsJson", command);
        if (params_json.is_error()) return in_batch(i, count, params_json.error());
        // SQL and parameter text count together over the whole batch, and the limit is applied
        // before this element's parameters are parsed.
        bytes += sql.value().size() + params_json.value().size();
        if (bytes > kMaxBatchBytes) return make_error(kBatchTooLarge);
        // A COMMIT among the statements would end the batch's own transaction, and a later failure
        // could no longer undo what came before it.
        if (controls_transaction(sql.value())) return in_batch(i, count, kBatchControlsTransaction);
        auto params = json_params(params_json.value());
        if (params.is_error()) return in_batch(i, count, params.error());
        out.push_back({std::move(sql).value(), std::move(params).value()});
    }
    return out;
}

}  // namespace

// Runs all statements or none. They share the statement cache, so a batch that repeats one INSERT
// compiles it once.
Result<Json> local_db_run_batch(LocalDbState& state, EnvReader const& env, std::string const& identity_public_key,
                                Json const& statements) {
    auto batch = TRY(batch_statements(statements));
    std::lock_guard lock(state.mutex);
    sqlite3* db = TRY(ensure_conn(state, env, identity_public_key));
    // An empty batch opens no transaction, but a wrong identity has already been refused.
    if (batch.empty()) return Json(nullptr);
    // Inside a transaction the page opened itself, the batch is a savepoint of it.
    bool const nested = sqlite3_get_autocommit(db) == 0;
    // IMMEDIATE takes the write lock at the start, so a busy database is reported before any
    // statement has run.
    TRY(exec_batch(db, nested ? "SAVEPOINT local_db_batch" : "BEGIN IMMEDIATE"));
    auto undo = [&] {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must be released
        // too. The result is ignored, since SQLite has already rolled back by itself after some
        // errors and ROLLBACK then fails.
        sqlite3_exec(db, nested ? "ROLLBACK TO local_db_batch; RELEASE local_db_batch" : "ROLLBACK", nullptr, nullptr,
                     nullptr);
    };
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto stmt = cached_statement(state, db, batch[i].sql);
        Result<void> done =
            stmt.is_error() ? Result<void>(stmt.release_error()) : run_prepared(db, stmt.value(), batch[i].params);
        if (done.is_error()) {
            std::string message = done.error();
            undo();
            return in_batch(i, batch.size(), message);
        }
    }
    // A failed COMMIT can leave the transaction open, for example when the database is busy;
    // without the undo, the next batch would be nested in it.
    if (auto committed = exec_batch(db, nested ? "RELEASE local_db_batch" : "COMMIT"); committed.is_error()) {
        undo();
        return committed.release_error();
    }
    return Json(nullptr);
}

}  // namespace lumetta
