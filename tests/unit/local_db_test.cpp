/*
 * Drives the local_db_* commands against real SQLite files in a scratch directory and checks the
 * answers, the error texts and the files left on disk. Most tests go through the fixture's exec,
 * run, query and batch helpers, which first note an identity as the stored one, then dispatch the
 * command and block until its answer arrives. The commands share one HostState, whose connections
 * stay open between calls, so transactions, kept statements and tables carry over from one line of
 * a test to the next. A few tests step around the helpers and use SQLite, open_cache or call
 * directly, to hold a lock, plant malformed bytes or send arguments the helpers cannot build.
 */
#include "lib/local_db.h"

#include "app/command_table.h"
#include "lib/utf8_lossy.h"

#include "../support/fake_app.h"
#include "../support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>

namespace lumetta {
namespace {

using namespace std::string_literals;

// Holds one host state, task pool and command context per test, with XDG_DATA_HOME pointing into
// the scratch directory so that the caches land there. Connections open on demand, at the first
// command that gets as far as needing one.
class LocalDb : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the connections close while
    // the state and the scratch directory still exist.
    ~LocalDb() override { close_connections(state.local_db); }

    // The application's own directory under XDG_DATA_HOME; the tests look here for the
    // cache_<key>.db files and their -wal and -shm companions.
    std::filesystem::path data() const { return scratch / "q-vorn.lumetta"; }

    // The cache commands answer from the task pool; this waits for the answer.
    static Result<Json> answer_of(CommandContext const& context, std::string const& name, Json const& args) {
        // The promise is shared with the callback because the wait below can give up first; a late
        // answer then still has a live promise to set.
        auto answer = std::make_shared<std::promise<Result<Json>>>();
        auto future = answer->get_future();
        // An EXPECT does not end the function, so a command that is not dispatched is reported
        // here and then also comes back as the "no answer" error.
        EXPECT_TRUE(
            dispatch_command(name, args, context, [answer](Result<Json> r) { answer->set_value(std::move(r)); }));
        // The time limit turns a lost answer into an ordinary error, so the test fails instead of
        // hanging in get().
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return make_error("no answer");
        return future.get();
    }
    Result<Json> call(std::string const& name, Json args) { return answer_of(ctx, name, args); }
    // As when the page has read the key store's entry of this identity.
    void store_identity(std::string const& key) {
        // The entry is a JSON string whose content is itself the JSON text of a record, hence the
        // dump inside a Json. Without this step a command for the key answers
        // kNotTheStoredIdentity.
        note_stored_identity(state.local_db, Json(Json{{"publicKey", key}, {"privateKeyB64", "..."}}.dump()));
    }
    // Storing the identity first makes the given key the admitted one, so a test can move between
    // keys from call to call. Tests about refused identities use call instead, which leaves the
    // stored entry alone.
    Result<Json> exec(std::string const& sql, std::string const& key = "alice") {
        store_identity(key);
        return call("local_db_exec", {{"identityPublicKey", key}, {"sql", sql}});
    }
    // The params are the JSON text of an array, not a Json value, so tests can also pass text that
    // is malformed or of the wrong kind.
    Result<Json> run(std::string const& sql, std::string const& params, std::string const& key = "alice") {
        store_identity(key);
        return call("local_db_run", {{"identityPublicKey", key}, {"sql", sql}, {"paramsJson", params}});
    }
    Result<Json> query(std::string const& sql, std::string const& params = "[]", std::string const& key = "alice") {
        store_identity(key);
        return call("local_db_query", {{"identityPublicKey", key}, {"sql", sql}, {"paramsJson", params}});
    }
    // Each statement as {sql, params}: the params as their JSON text.
    Result<Json> batch(std::vector<std::pair<std::string, std::string>> const& statements,
                       std::string const& key = "alice") {
        // Starting from an array matters for an empty batch: it sends [] where a default Json
        // would send null.
        Json list = Json::array();
        for (auto const& [sql, params] : statements) list.push_back({{"sql", sql}, {"paramsJson", params}});
        store_identity(key);
        return call("local_db_run_batch", {{"identityPublicKey", key}, {"statements", list}});
    }
    // The table name is pasted into the SQL, so a name that is also a keyword must bring its own
    // quotes, as in count("\"commit\"").
    Json count(std::string const& table = "t") { return query("SELECT count(*) AS n FROM " + table).value()[0]["n"]; }
    // A success becomes a text that quotes the answer, so comparing it with an expected error
    // fails with a readable message. It also lets a test compare successes and errors in one
    // expression.
    std::string error_of(Result<Json> const& r) {
        return r.is_error() ? r.error() : "(no error: " + r.value().dump() + ")";
    }

    // Members are destroyed in reverse order, so the scratch directory, declared first, outlasts
    // the state and the pool. The context comes last because it is built from the members above
    // it.
    testing::ScratchDir scratch;
    HostState state;
    testing::FakeApp app;
    TaskPool pool{3};
    CommandContext ctx{state, app, pool, testing::env_of({{"XDG_DATA_HOME", scratch.path().string()}})};
};

// Covers how a JSON parameter chooses its SQLite storage class, including both ends of the 64-bit
// range and the first integer past each end.
TEST_F(LocalDb, ParametersBindAsTheirSqlTypes) {
    struct Case {
        char const* params;
        char const* type;
        Json value;
    };
    // 9223372036854775807 is 2^63 - 1 and still binds as an integer; one more is 2^63, which a
    // double holds exactly. On the negative side -2^63 fits, and -2^63 - 1 rounds to the double
    // -2^63.
    Case const cases[] = {
        {"[null]", "null", nullptr},
        {"[true]", "integer", 1},
        {"[false]", "integer", 0},
        {"[42]", "integer", 42},
        {"[-9223372036854775808]", "integer", std::numeric_limits<std::int64_t>::min()},
        {"[9223372036854775807]", "integer", std::numeric_limits<std::int64_t>::max()},
        // Past the signed range an integer is the nearest double.
        {"[9223372036854775808]", "real", 9223372036854775808.0},
        {"[-9223372036854775809]", "real", -9223372036854775808.0},
        {"[1.5]", "real", 1.5},
        {"[1e3]", "real", 1000.0},
        {"[\"h\\u00e9llo\"]", "text", "h\u00e9llo"},
        {"[\"\"]", "text", ""},
    };
    for (auto const& c : cases) {
        // ?1 appears twice but is one parameter, so a single array element feeds both columns. The
        // typeof column is needed because JSON numbers compare equal across integer and floating
        // forms: 1000 would pass for 1000.0.
        auto rows = query("SELECT typeof(?1) AS t, ?1 AS v", c.params);
        ASSERT_FALSE(rows.is_error()) << c.params << ": " << rows.error();
        EXPECT_EQ(rows.value(), (Json::array({{{"t", c.type}, {"v", c.value}}}))) << c.params;
    }
}

TEST_F(LocalDb, LoneSurrogatesInParametersBecomeReplacementCharacters) {
    // The column has no declared type, so a value is stored as it was bound, without conversion.
    ASSERT_FALSE(exec("CREATE TABLE t(a)").is_error());
    // What JSON.stringify writes for a message cut inside an emoji.
    ASSERT_FALSE(run("INSERT INTO t VALUES (?)", R"(["hi \ud83d"])").is_error());
    // The raw string leaves the escapes for the JSON parser. This one is a complete surrogate
    // pair, which has to decode to the single character U+1F600 and not to replacements.
    ASSERT_FALSE(run("INSERT INTO t VALUES (?)", R"(["\ud83d\ude00"])").is_error());
    // The search value takes the same path as the stored one, so the same cut-off text still finds
    // its row after the replacement.
    EXPECT_EQ(query("SELECT a FROM t WHERE a = ?", R"(["hi \ud83d"])").value(),
              (Json::array({{{"a", "hi \uFFFD"}}})));
    EXPECT_EQ(query("SELECT a FROM t ORDER BY rowid").value(),
              (Json::array({{{"a", "hi \uFFFD"}}, {{"a", "\U0001F600"}}})));
}

TEST_F(LocalDb, UnsupportedParametersAreRefusedBeforeAnySql) {
    struct Case {
        char const* params;
        char const* error;
    };
    // A refusal names the offending element, not the whole list: [1, [2, 3]] reports [2,3]. The
    // second case writes b before a and expects a first, because the value is printed from its
    // parsed form with sorted keys. The last two cases are valid JSON whose outermost value is not
    // an array.
    Case const cases[] = {
        {"[1, [2, 3]]", "unsupported param value: [2,3]"},
        {"[{\"b\": 1, \"a\": [true]}]", "unsupported param value: {\"a\":[true],\"b\":1}"},
        {"{\"a\": 1}", "invalid type: map, expected a sequence"},
        {"\"text\"", "invalid type: string \"text\", expected a sequence"},
    };
    for (auto const& c : cases) {
        // The statement would fail too; the parameter error comes first.
        EXPECT_EQ(error_of(run("NOT SQL", c.params)), c.error);
        // The query command must apply the same check in the same order as run.
        EXPECT_EQ(error_of(query("NOT SQL", c.params)), c.error);
    }
    // rfind with position 0 tests for a prefix, so the rest of the parser's wording is left open.
    EXPECT_EQ(error_of(run("SELECT 1", "[1,")).rfind("parse error", 0), 0u);
    // A refusal quotes the start of a value, never all of it, and deep values are refused unread.
    auto const long_text = std::string(1'000'000, 'x');
    // One parameter that is an array around a million characters: the message has to begin with
    // the value's start and still stay under 200 characters.
    auto const nested = error_of(run("SELECT 1", "[[\"" + long_text + "\"]]"));
    EXPECT_EQ(nested.rfind("unsupported param value: [\"xxx", 0), 0u) << nested.substr(0, 100);
    EXPECT_LT(nested.size(), 200u);
    // The string is never closed, so this is a parse error whose offending token is about a
    // million characters long; its message must be shortened as well.
    EXPECT_LT(error_of(run("SELECT 1", "[\"" + long_text)).size(), 300u);
    // The brackets balance, so the text is well-formed JSON and it is the depth limit that refuses
    // it, not a syntax error.
    EXPECT_EQ(error_of(run("SELECT 1", std::string(1'000'000, '[') + std::string(1'000'000, ']'))),
              "the parameters nest deeper than 128 levels");
    // Nothing was opened for a call that failed on its parameters.
    EXPECT_TRUE(state.local_db.connections.empty());
}

TEST_F(LocalDb, ColumnValuesMapToJson) {
    struct Case {
        char const* expression;
        Json value;
    };
    // The first cast text holds 61 ff 62, and ff can occur nowhere in UTF-8, so it reads as a,
    // U+FFFD, b. The second holds a NUL between two letters and must come back with all three
    // bytes, which means the value is read by its length; the expected string passes the length 3
    // for the same reason. 9e999 overflows a double to infinity, for which JSON has no number.
    Case const cases[] = {
        {"NULL", nullptr},
        {"7", 7},
        {"-2.5", -2.5},
        {"'x'", "x"},
        {"x'00ff'", nullptr},  // a BLOB
        {"9e999", nullptr},    // infinity
        {"-9e999", nullptr},
        {"CAST(x'61ff62' AS TEXT)", "a\uFFFDb"},
        {"CAST(x'610062' AS TEXT)", std::string("a\0b", 3)},
    };
    for (auto const& c : cases) {
        auto rows = query(std::string("SELECT ") + c.expression + " AS v");
        ASSERT_FALSE(rows.is_error()) << c.expression << ": " << rows.error();
        EXPECT_EQ(rows.value(), (Json::array({{{"v", c.value}}}))) << c.expression;
    }
}

TEST_F(LocalDb, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One replacement character; the expected texts repeat it once per maximal subpart.
    std::string const r = "\uFFFD";
    // A subpart is the longest run that could still begin a valid character. ED must be followed
    // by 80..9F and F4 by 80..8F, so in ED A0 80 and F4 90 80 80 the lead stands alone and each
    // later byte counts by itself. In the last case F1 80 80, E1 80 and C2 give one mark each
    // before b, the stray 80 gives one, and 80 BF gives two. The literal before "A" is split
    // because \x98A would be read as one longer escape.
    Case const cases[] = {
        {"plain", "plain"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\u20AC\U0001F600"},
        {"\x80", r},
        {"\xBF\x80", r + r},
        {"\xC2", r},          // truncated two-byte form
        {"\xE2\x82", r},      // truncated three-byte form
        {"\xF0\x9F\x98", r},  // truncated four-byte form
        {"\xF0\x9F\x98"
         "A",
         r + "A"},
        {"\xC0\xAF", r + r},                  // overlong lead bytes start nothing
        {"\xE0\x80\x80", r + r + r},          // overlong: E0 needs A0..BF next
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xF5\xFF", r + r},
        {"\xE2\x82\xAC\x80", "\u20AC" + r},
        // The standard's own example of maximal subparts.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
    };
    // PrintToString escapes the bytes, so a failing case can be read although its input is not
    // valid UTF-8.
    for (auto const& c : cases) EXPECT_EQ(utf8_lossy_subparts(c.bytes), c.text) << ::testing::PrintToString(c.bytes);

    // And as a cached value reaches the page.
    ASSERT_FALSE(exec("CREATE TABLE t(v TEXT)").is_error());
    // The bytes are bound through SQLite itself so that they reach the table unchanged. The
    // connection exists because of the exec above, and at() would throw without it; it still
    // belongs to the state and is not closed here.
    sqlite3* db = state.local_db.connections.at("alice");
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &stmt, nullptr), SQLITE_OK);
    // Expected to read as ok, one mark for the truncated E2 82, a space, then three marks for the
    // encoded surrogate ED A0 80.
    std::string const broken = "ok\xE2\x82 \xED\xA0\x80";
    sqlite3_bind_text(stmt, 1, broken.data(), static_cast<int>(broken.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    // The test prepared this statement, so it must finalize it: SQLite cannot fully close a
    // connection while a statement on it remains.
    sqlite3_finalize(stmt);
    auto rows = query("SELECT v FROM t");
    ASSERT_FALSE(rows.is_error());
    EXPECT_EQ(rows.value()[0]["v"], "ok" + r + " " + r + r + r);
}

TEST_F(LocalDb, RowKeysAreOrderedByNameAndTheLaterDuplicateWins) {
    auto rows = query("SELECT 1 AS b, 2 AS a, 3 AS x, 4 AS x");
    ASSERT_FALSE(rows.is_error());
    // Comparing the dumped text checks the key order as well as the values: columns b, a, x, x
    // become a, b, x, and x holds 4 from the last column.
    EXPECT_EQ(rows.value().dump(), "[{\"a\":2,\"b\":1,\"x\":4}]");
    ASSERT_FALSE(
        exec("CREATE TABLE m(id INTEGER, body TEXT); INSERT INTO m VALUES (2,'b'),(1,'a'),(3,'c')").is_error());
    rows = query("SELECT id FROM m WHERE id >= ? ORDER BY id DESC", "[2]");
    ASSERT_FALSE(rows.is_error());
    // Sorting applies to the keys within a row; the rows keep the order the SQL asked for, here
    // descending.
    EXPECT_EQ(rows.value().dump(), "[{\"id\":3},{\"id\":2}]");
    // No matching row gives an empty array, not null or an error.
    EXPECT_EQ(query("SELECT id FROM m WHERE id > 9").value(), Json::array());
}

TEST_F(LocalDb, RunRefusesRowsAndWrongParameterCounts) {
    ASSERT_FALSE(exec("CREATE TABLE t(a, b)").is_error());
    struct Case {
        char const* sql;
        char const* params;
        char const* error;
    };
    // The count in the message is the full number passed: five values for two places report "Got
    // 5"'s counterpart only through the listed text, and too few values are refused as firmly as
    // too many, so a missing one is not filled with NULL.
    Case const cases[] = {
        {"SELECT 1", "[]", "Execute returned results - did you mean to call query?"},
        {"INSERT INTO t VALUES (?, ?)", "[1, 2, 3]", "Wrong number of parameters passed to query. Got 3, needed 2"},
        {"INSERT INTO t VALUES (?, ?)", "[1, 2, 3, 4, 5]",
         "Wrong number of parameters passed to query. Got 3, needed 2"},
        {"INSERT INTO t VALUES (?, ?)", "[1]", "Wrong number of parameters passed to query. Got 1, needed 2"},
        {"INSERT INTO t VALUES (1, 2)", "[1]", "Wrong number of parameters passed to query. Got 1, needed 0"},
        {"INSERT INTO nope VALUES (1)", "[]", "no such table: nope"},
        {"INSERT INTO t VALUES (1 2)", "[]", "near \"2\": syntax error"},
        {"", "[]", "the SQL text holds no statement"},
    };
    for (auto const& c : cases) EXPECT_EQ(error_of(run(c.sql, c.params)), c.error) << c.sql << " " << c.params;
    EXPECT_EQ(error_of(query("SELECT ?", "[]")), "Wrong number of parameters passed to query. Got 0, needed 1");
    // None of the refused inserts may have left a row, including the one whose SQL was complete
    // and merely came with a spare parameter.
    EXPECT_EQ(query("SELECT count(*) AS n FROM t").value()[0]["n"], 0);
}

TEST_F(LocalDb, RunAndQueryRefuseASecondStatement) {
    ASSERT_FALSE(exec("CREATE TABLE t(a)").is_error());
    struct Case {
        char const* sql;
        bool refused;
    };
    // What may follow the first statement is whitespace, further semicolons and comments, even a
    // block comment left open. Anything else counts as a second statement, whether or not it is
    // valid SQL: a bare 'x' is enough.
    Case const cases[] = {
        {"INSERT INTO t VALUES (?); INSERT INTO t VALUES (99)", true},
        {"INSERT INTO t VALUES (?); this is not sql", true},
        {"INSERT INTO t VALUES (?);'x'", true},
        {"INSERT INTO t VALUES (?)", false},
        {"INSERT INTO t VALUES (?);", false},
        {"INSERT INTO t VALUES (?) ;; \n\t", false},
        {"INSERT INTO t VALUES (?); -- a comment\n/* and * another */ ;", false},
        {"INSERT INTO t VALUES (?); /* left open", false},
    };
    // Counted from the answers, so the row check below holds the table against what run reported:
    // five accepted texts, five rows.
    int inserted = 0;
    for (auto const& c : cases) {
        auto answer = run(c.sql, "[1]");
        EXPECT_EQ(answer.is_error(), c.refused) << c.sql;
        if (c.refused) {
            EXPECT_EQ(error_of(answer), kSeveralStatements) << c.sql;
        }
        if (!answer.is_error()) ++inserted;
    }
    // Nothing of a refused text ran.
    EXPECT_EQ(query("SELECT count(*) AS n, sum(a = 99) AS odd FROM t").value(),
              (Json::array({{{"n", inserted}, {"odd", 0}}})));
    // The tail is checked for query too, both when it is not SQL and when it is a second valid
    // SELECT.
    EXPECT_EQ(error_of(query("SELECT 1; this is not sql")), kSeveralStatements);
    EXPECT_EQ(error_of(query("SELECT 1 AS x; SELECT 2 AS x")), kSeveralStatements);
    EXPECT_EQ(query("SELECT 1 AS x; -- done").value(), (Json::array({{{"x", 1}}})));
    // Several statements are what exec is for.
    EXPECT_FALSE(exec("INSERT INTO t VALUES (5); INSERT INTO t VALUES (6)").is_error());
}

TEST_F(LocalDb, ExecRunsTheBatchUntilTheFirstError) {
    // A statement that yields a row does not stop the batch.
    EXPECT_FALSE(exec("CREATE TABLE a(x); PRAGMA user_version; -- trailing comment").is_error());
    // The batch has no transaction of its own, so the row inserted before the error stays and the
    // statement after it does not run. The query below therefore finds the single row 1.
    EXPECT_EQ(error_of(exec("INSERT INTO a VALUES (1); INSERT INTO nope VALUES (1); INSERT INTO a VALUES (2)")),
              "no such table: nope");
    EXPECT_EQ(query("SELECT x FROM a").value(), (Json::array({{{"x", 1}}})));
    // The s suffix keeps the NUL inside the string. SQLite reads SQL text only up to a NUL, so
    // without the refusal the second insert would be dropped silently.
    EXPECT_EQ(error_of(exec("INSERT INTO a VALUES (1);\0INSERT INTO a VALUES (2)"s)),
              "the SQL text holds a NUL character");
    // Empty text is acceptable to exec, while run answers that it holds no statement.
    EXPECT_FALSE(exec("").is_error());
}

TEST_F(LocalDb, AttachAndVacuumIntoAreDenied) {
    auto other = (scratch / "other.db").string();
    std::string const attach = "ATTACH '" + other + "' AS other";
    // "not authorized" is the text SQLite gives when a statement is denied while being prepared;
    // the three commands must agree on it.
    EXPECT_EQ(error_of(exec(attach)), "not authorized");
    EXPECT_EQ(error_of(run(attach, "[]")), "not authorized");
    EXPECT_EQ(error_of(query(attach)), "not authorized");
    // Here the file name is a bound parameter and does not appear in the SQL, so the denial has to
    // come from the kind of statement and not from the path.
    EXPECT_EQ(error_of(run("ATTACH ? AS other", "[\"" + other + "\"]")), "not authorized");
    EXPECT_TRUE(exec("VACUUM INTO '" + other + "'").is_error());
    // An error alone would not show that nothing was written, so the target file is looked for as
    // well.
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_TRUE(query("SELECT load_extension('libm.so.6')").is_error());
}

TEST_F(LocalDb, TheSchemaCannotBeCorruptedAndTheCacheCompacts) {
    ASSERT_FALSE(exec("CREATE TABLE t(a); INSERT INTO t VALUES (1)").is_error());
    EXPECT_TRUE(exec("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'garbage' WHERE name = 't'").is_error());
    EXPECT_TRUE(run("UPDATE sqlite_schema SET sql = 'CREATE TABLE t(' WHERE name = 't'", "[]").is_error());
    EXPECT_TRUE(exec("PRAGMA writable_schema=ON; DELETE FROM sqlite_master").is_error());
    EXPECT_FALSE(exec("PRAGMA journal_mode=OFF").is_error());
    EXPECT_NE(query("PRAGMA journal_mode").value()[0]["journal_mode"], "off");

    // Plain VACUUM compacts the file in place; VACUUM INTO still reaches no other file.
    ASSERT_FALSE(exec("CREATE TABLE big(b); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 2000) "
                      "INSERT INTO big SELECT randomblob(500) FROM c; DELETE FROM big")
                     .is_error());
    // The main file, without its write-ahead companions, is what the sizes below are taken from.
    auto const file = data() / "cache_alice.db";
    // In write-ahead mode changes reach the main file at a checkpoint, so its size says something
    // about the preceding statements only after one.
    auto const checkpoint = [&] { EXPECT_FALSE(query("PRAGMA wal_checkpoint(TRUNCATE)").is_error()); };
    checkpoint();
    // 2000 blobs of 500 bytes make about 1 MB. DELETE frees their pages inside the file without
    // shrinking it, so this size still includes them, and VACUUM has to bring the file below a
    // quarter of it.
    auto const before = std::filesystem::file_size(file);
    EXPECT_FALSE(exec("VACUUM").is_error());
    EXPECT_FALSE(run("VACUUM", "[]").is_error());
    checkpoint();
    EXPECT_LT(std::filesystem::file_size(file), before / 4);

    // After a restart the cache still opens and holds its rows.
    close_connections(state.local_db);
    // The query opens a new connection, which reads the schema from disk again; damage hidden by
    // the old connection's cached schema would show here.
    EXPECT_EQ(query("SELECT a FROM t").value(), (Json::array({{{"a", 1}}})));
    EXPECT_EQ(query("PRAGMA integrity_check").value(), (Json::array({{{"integrity_check", "ok"}}})));
}

TEST_F(LocalDb, NoProcessAddressReachesThePage) {
    // The SQL function fts3_tokenizer hands out a pointer as a blob. The spellings and argument
    // counts vary because SQLite matches function names without regard to case. In the expected
    // message, substr(7, 14) skips "SELECT " and takes the 14-character name as it was written.
    for (char const* sql : {"SELECT fts3_tokenizer('simple') AS p", "SELECT FTS3_Tokenizer('porter') AS p",
                            "SELECT fts3_tokenizer('simple', x'00') AS p"})
        EXPECT_EQ(error_of(query(sql)), "not authorized to use function: " + std::string(sql).substr(7, 14)) << sql;
    // The full-text tables themselves still work.
    ASSERT_FALSE(exec("CREATE VIRTUAL TABLE f USING fts4(body); INSERT INTO f VALUES ('hello there')").is_error());
    EXPECT_EQ(query("SELECT body FROM f WHERE f MATCH 'hello'").value(), (Json::array({{{"body", "hello there"}}})));
}

// Reads the process's resident memory from Linux's statm, whose first two numbers are the total
// and the resident size, both in pages; hence the multiplication by the page size.
std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(LocalDb, ResultsAreCappedAndTheirMemoryReturns) {
    // Builds SQL for n rows numbered from 1, each with a pad of the given width: in SQLite's
    // printf the precision of %c repeats the character, so '%.4c' gives aaaa.
    auto rows = [](int n, int width) {
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT " + std::to_string(n) +
               ") SELECT x, printf('%." + std::to_string(width) + "c', 'a') AS pad FROM c";
    };
    // A result of exactly kMaxResultRows rows is still accepted; the limit itself is inside the
    // range.
    auto const kept = query(rows(static_cast<int>(kMaxResultRows), 1));
    ASSERT_FALSE(kept.is_error()) << kept.error();
    EXPECT_EQ(kept.value().size(), kMaxResultRows);

    // Taken while kept still holds its rows. They stay alive to the end of the test, so they weigh
    // equally in both readings and the difference comes from the refused queries.
    std::size_t const before = resident_bytes();
    // Many narrow rows here and fewer, much wider ones next, so that a result is refused whichever
    // way it grows too large.
    EXPECT_EQ(error_of(query(rows(3'000'000, 1))), kResultTooLarge);
    EXPECT_EQ(error_of(query(rows(20'000, 4'000))), kResultTooLarge);  // about 80 MB in few rows
    std::size_t const after = resident_bytes();
#if !defined(__SANITIZE_ADDRESS__)
    // Freed memory is given back (the sanitizer's quarantine keeps it on purpose).
    EXPECT_LT(after, before + (48u << 20)) << "before " << before << ", after " << after;
#else
    (void)before;
    (void)after;
#endif
    // The connection is fine afterwards.
    EXPECT_EQ(query("SELECT 1 AS one").value(), (Json::array({{{"one", 1}}})));
}

TEST_F(LocalDb, CachesWriteAheadAndSyncOnlyWhereAsked) {
    EXPECT_EQ(query("PRAGMA journal_mode").value(), (Json::array({{{"journal_mode", "wal"}}})));
    // 1 is SQLite's NORMAL level, which in write-ahead mode syncs at checkpoints and not at each
    // commit.
    EXPECT_EQ(query("PRAGMA synchronous").value(), (Json::array({{{"synchronous", 1}}})));
    // A page of rows is one transaction through the ordinary commands, and a failure inside it
    // leaves none of its rows.
    ASSERT_FALSE(exec("CREATE TABLE t(a PRIMARY KEY)").is_error());
    // The transaction spans several commands, which works because calls for one identity reuse the
    // same connection.
    ASSERT_FALSE(exec("BEGIN").is_error());
    ASSERT_FALSE(run("INSERT INTO t VALUES (?)", "[1]").is_error());
    // The repeated primary key undoes this one statement and leaves the transaction open, so it is
    // the ROLLBACK that removes the first row.
    EXPECT_TRUE(run("INSERT INTO t VALUES (?)", "[1]").is_error());
    ASSERT_FALSE(exec("ROLLBACK").is_error());
    EXPECT_EQ(query("SELECT count(*) AS n FROM t").value(), (Json::array({{{"n", 0}}})));
    // The write-ahead files are as private as the cache.
    ASSERT_FALSE(run("INSERT INTO t VALUES (?)", "[2]").is_error());
    // SQLite normally deletes these two files when the last connection closes, so they are checked
    // after a write and while the cache is still open.
    for (char const* name : {"cache_alice.db-wal", "cache_alice.db-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((data() / name).c_str(), &st), 0) << name;
        // The mask drops the file type bits and leaves the permissions: 0600 is read and write for
        // the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(LocalDb, EachIdentityHasItsOwnPrivateFile) {
    ASSERT_FALSE(exec("CREATE TABLE t(who); INSERT INTO t VALUES ('alice')", "alice").is_error());
    // The same table name is created again on purpose: in a shared file this CREATE would fail.
    ASSERT_FALSE(exec("CREATE TABLE t(who); INSERT INTO t VALUES ('bob')", "bob").is_error());
    EXPECT_EQ(query("SELECT who FROM t", "[]", "bob").value(), (Json::array({{{"who", "bob"}}})));
    for (char const* name : {"cache_alice.db", "cache_bob.db"}) {
        struct stat st {};
        ASSERT_EQ(::stat((data() / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    struct stat dir {};
    ASSERT_EQ(::stat(data().c_str(), &dir), 0);
    // On the directory 0700 also keeps other users from listing or entering it.
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
}

TEST_F(LocalDb, KeysAreSanitisedPerCharacter) {
    struct Case {
        std::string key;
        std::string sanitised;
    };
    // Letters and digits of ASCII and "_" are kept, and any other character listed here becomes
    // one "_". In "../../etc/passwd" the six characters before etc give six of them. The mapping
    // loses information, so "a-b" and "a_b" meet in one name.
    Case const cases[] = {
        {"Ab3-x_Z9", "Ab3_x_Z9"},
        {"\u00e9t\u00e9", "_t_"},  // one "_" per letter, not per byte
        {"\U0001F600", "_"},
        {"../../etc/passwd", "______etc_passwd"},
        {"a/b\\c d.e%2F", "a_b_c_d_e_2F"},
        {"", ""},
    };
    for (auto const& c : cases) EXPECT_EQ(sanitize_identity_key(c.key), c.sanitised) << c.key;
}

TEST_F(LocalDb, PathCharactersInAKeyStayInsideTheDataDirectory) {
    std::string const key = "../../..//tmp/x\\..\u00e9";
    ASSERT_FALSE(exec("CREATE TABLE t(a)", key).is_error());
    std::vector<std::string> files;
    // The walk covers the whole scratch directory, so a file created beside the data directory
    // would lengthen the list and fail the comparison.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(scratch.path()))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), scratch.path()).string());
    // Directory iteration has no fixed order; sorting puts the .db file before its -shm and -wal.
    std::sort(files.begin(), files.end());
    // The ten characters before tmp, dots and slashes, give the ten underscores; after x the
    // backslash, the two dots and the accented letter give four more.
    std::string const file = "q-vorn.lumetta/cache_" + std::string(10, '_') + "tmp_x____.db";
    EXPECT_EQ(files, (std::vector<std::string>{file, file + "-shm", file + "-wal"}));
}

TEST_F(LocalDb, KeysThatSanitiseAlikeShareTheFileNotTheConnection) {
    ASSERT_FALSE(exec("CREATE TABLE t(a); INSERT INTO t VALUES (1)", "a-b").is_error());
    // The second key sanitises to the same file name and reads the row written under the first,
    // whose connection is still open.
    EXPECT_EQ(query("SELECT a FROM t", "[]", "a_b").value(), (Json::array({{{"a", 1}}})));
    // Connections are held under the key as given, so two spellings make two entries although they
    // lead to one file.
    EXPECT_EQ(state.local_db.connections.size(), 2u);
}

TEST_F(LocalDb, ALockedFileGivesAnErrorAfterTheBusyTimeout) {
    // Besides checking the timeout, this first query creates the directory and the file that the
    // plain sqlite3_open below relies on.
    EXPECT_EQ(query("PRAGMA busy_timeout").value(), (Json::array({{{"timeout", kCacheBusyTimeoutMs}}})));

    auto file = data() / "cache_alice.db";
    // A separate connection outside the cache code that keeps a write transaction open, so that
    // another writer has to wait.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "CREATE TABLE t(a); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The same connection setup with a short wait, so the test need not sit through five seconds.
    auto waiter = open_cache(file, 300);
    ASSERT_FALSE(waiter.is_error()) << waiter.error();
    // A steady clock is not moved by changes to the system time, which could otherwise spoil the
    // measured wait.
    auto started = std::chrono::steady_clock::now();
    auto inserted = run_statement(waiter.value(), "INSERT INTO t VALUES (2)", {});
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(inserted.is_error());
    EXPECT_EQ(inserted.error(), "database is locked");
    // 250 leaves slack under the requested 300 ms and proves that the insert did wait; 3 seconds
    // stays well below the usual five, which proves that the shorter timeout was used.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(3));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The same connection must work again once the lock is gone: a timeout is an error of one
    // call.
    EXPECT_FALSE(run_statement(waiter.value(), "INSERT INTO t VALUES (2)", {}).is_error());
    // This connection was opened by the test and is not in the state's map, so the fixture's
    // destructor would not close it.
    sqlite3_close(waiter.value());
}

// Repeats identical SQL text across a DROP and a new CREATE, so a statement kept from an earlier
// call has to notice that its table vanished or changed columns. The closing loops run forty texts
// twice with a different parameter per round, which would expose a binding left over from the
// first.
TEST_F(LocalDb, KeptStatementsFollowSchemaChangesAndHoldNoLock) {
    ASSERT_FALSE(exec("CREATE TABLE t(a); INSERT INTO t VALUES (1)").is_error());
    EXPECT_EQ(query("SELECT * FROM t").value(), (Json::array({{{"a", 1}}})));
    ASSERT_FALSE(exec("DROP TABLE t").is_error());
    EXPECT_EQ(error_of(query("SELECT * FROM t")), "no such table: t");
    ASSERT_FALSE(exec("CREATE TABLE t(b, c); INSERT INTO t VALUES (2, 3)").is_error());
    EXPECT_EQ(query("SELECT * FROM t").value(), (Json::array({{{"b", 2}, {"c", 3}}})));

    // Between calls no statement keeps a transaction open: another connection can lock the file.
    ASSERT_FALSE(run("INSERT INTO t VALUES (?, ?)", "[4, 5]").is_error());
    // A call that fails on its parameter count uses the same kept statement as the successful
    // insert before it, and must not leave it holding anything either.
    EXPECT_TRUE(run("INSERT INTO t VALUES (?, ?)", "[4, \"x\", 6]").is_error());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "cache_alice.db").c_str(), &other), SQLITE_OK);
    // This connection has no busy timeout, so BEGIN EXCLUSIVE fails at once if the cache's
    // connection still has a write transaction open.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // More distinct statements than are kept still answer right.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(query("SELECT " + std::to_string(i) + " AS n, ? AS p", "[" + std::to_string(round) + "]").value(),
                      (Json::array({{{"n", i}, {"p", round}}})));
}

TEST_F(LocalDb, AnUnusableDataDirectoryIsAnError) {
    // An empty environment has neither XDG_DATA_HOME nor HOME, which leaves nothing to derive the
    // directory from.
    CommandContext no_home{state, app, pool, testing::env_of({})};
    // The identity is stored first, so the command gets past the identity check and fails on the
    // directory.
    store_identity("k");
    auto answer = answer_of(no_home, "local_db_exec", {{"identityPublicKey", "k"}, {"sql", "SELECT 1"}});
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error(), "could not determine the data directory: HOME is not set");
}

TEST_F(LocalDb, ABatchIsOneTransactionAndAFailureLeavesNoneOfIt) {
    ASSERT_FALSE(exec("CREATE TABLE t(a PRIMARY KEY, b NOT NULL)").is_error());
    // A successful batch answers null, without row counts. The third statement updates a row
    // inserted by the first, so later statements see the work of earlier ones.
    EXPECT_EQ(batch({{"INSERT INTO t VALUES (?, ?)", "[1, \"x\"]"},
                     {"INSERT INTO t VALUES (?, ?)", "[2, 2.5]"},
                     {"UPDATE t SET b = ? WHERE a = ?", "[\"y\", 1]"}})
                  .value(),
              nullptr);
    EXPECT_EQ(query("SELECT a, b FROM t ORDER BY a").value(),
              (Json::array({{{"a", 1}, {"b", "y"}}, {{"a", 2}, {"b", 2.5}}})));

    // The third of four fails: the two before it are undone, the fourth never runs.
    struct Case {
        std::vector<std::pair<std::string, std::string>> statements;
        std::string error;
    };
    // Positions in the messages count from 0, so "statement 2 of 4" is the third. The cases fail
    // in different ways: on a constraint, a missing table, a returned row, a parameter count and a
    // second statement. Several begin with DELETE FROM t, so a batch that was not undone would
    // leave no rows where two are expected.
    Case const cases[] = {
        {{{"INSERT INTO t VALUES (?, ?)", "[3, 3]"},
          {"INSERT INTO t VALUES (?, ?)", "[4, 4]"},
          {"INSERT INTO t VALUES (?, ?)", "[5, null]"},
          {"INSERT INTO t VALUES (?, ?)", "[6, 6]"}},
         "statement 2 of 4: NOT NULL constraint failed: t.b"},
        {{{"INSERT INTO t VALUES (?, ?)", "[3, 3]"}, {"INSERT INTO t VALUES (?, ?)", "[1, 1]"}},
         "statement 1 of 2: UNIQUE constraint failed: t.a"},
        {{{"DELETE FROM t", "[]"}, {"INSERT INTO nope VALUES (?)", "[1]"}}, "statement 1 of 2: no such table: nope"},
        {{{"DELETE FROM t", "[]"}, {"SELECT 1", "[]"}},
         "statement 1 of 2: Execute returned results - did you mean to call query?"},
        {{{"DELETE FROM t", "[]"}, {"INSERT INTO t VALUES (?, ?)", "[7, 7, 7]"}},
         "statement 1 of 2: Wrong number of parameters passed to query. Got 3, needed 2"},
        {{{"DELETE FROM t", "[]"}, {"DELETE FROM t; DELETE FROM t", "[]"}}, "statement 1 of 2: "s + kSeveralStatements},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(error_of(batch(c.statements)), c.error);
        EXPECT_EQ(count(), 2) << c.error;
    }
    // No transaction stays open: the next statement commits on its own.
    ASSERT_FALSE(run("INSERT INTO t VALUES (?, ?)", "[8, 8]").is_error());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "cache_alice.db").c_str(), &other), SQLITE_OK);
    // Succeeds only if the failed batches and the insert after them left no write transaction open
    // on the cache's connection.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The two rows from the first batch and the single insert after the failures.
    EXPECT_EQ(count(), 3);
}

TEST_F(LocalDb, ABatchInsideThePagesOwnTransactionIsUndoneAlone) {
    // The primary key lets the second insert of 1 below fail in the middle of a batch.
    ASSERT_FALSE(exec("CREATE TABLE t(a PRIMARY KEY)").is_error());
    ASSERT_FALSE(exec("BEGIN").is_error());
    ASSERT_FALSE(run("INSERT INTO t VALUES (?)", "[1]").is_error());
    // SQLite does not nest BEGIN, so the batch must undo its own part alone. Row 2 goes, while row
    // 1, inserted before the batch, and the open transaction both have to survive.
    EXPECT_EQ(error_of(batch({{"INSERT INTO t VALUES (?)", "[2]"}, {"INSERT INTO t VALUES (?)", "[1]"}})),
              "statement 1 of 2: UNIQUE constraint failed: t.a");
    ASSERT_FALSE(batch({{"INSERT INTO t VALUES (?)", "[3]"}}).is_error());
    // COMMIT would be an error if the failed batch had ended the outer transaction. What it
    // commits is rows 1 and 3.
    ASSERT_FALSE(exec("COMMIT").is_error());
    EXPECT_EQ(query("SELECT a FROM t ORDER BY a").value(), (Json::array({{{"a", 1}}, {{"a", 3}}})));
}

TEST_F(LocalDb, ABadBatchIsRefusedBeforeAnyStatementRuns) {
    ASSERT_FALSE(exec("CREATE TABLE t(a)").is_error());
    // A valid insert placed ahead of the bad statement in the cases below. If checking and running
    // were interleaved, it would leave a row for the final count to find.
    std::string const first = "{\"sql\": \"INSERT INTO t VALUES (1)\", \"paramsJson\": \"[]\"}";
    struct Case {
        std::string statements;  // the argument's JSON
        std::string error;
    };
    // The first two cases are wrong as a whole and name only the argument; the others name the
    // statement by its position from 0. The transaction keywords are recognised after a leading
    // comment and in lower case, and SAVEPOINT is refused along with COMMIT and ROLLBACK.
    Case const cases[] = {
        {"{}", "invalid args `statements` for command `local_db_run_batch`: invalid type: map, expected a sequence"},
        {"\"[]\"",
         "invalid args `statements` for command `local_db_run_batch`: invalid type: string \"[]\", expected a "
         "sequence"},
        {"[" + first + ", 5]",
         "statement 1 of 2: invalid type: integer `5`, expected an object with sql and paramsJson"},
        {"[" + first + ", {\"paramsJson\": \"[]\"}]",
         "statement 1 of 2: invalid args `sql` for command `local_db_run_batch`: command local_db_run_batch missing "
         "required key sql"},
        {"[" + first + ", {\"sql\": \"DELETE FROM t\", \"paramsJson\": [1]}]",
         "statement 1 of 2: invalid args `paramsJson` for command `local_db_run_batch`: invalid type: sequence, "
         "expected "
         "a string"},
        {"[" + first + ", {\"sql\": \"DELETE FROM t\", \"paramsJson\": \"{}\"}]",
         "statement 1 of 2: invalid type: map, expected a sequence"},
        {"[" + first + ", {\"sql\": \"DELETE FROM t\", \"paramsJson\": \"[1,\"}]",
         "statement 1 of 2: parse error at line 1, column 4: syntax error while parsing value - unexpected end of "
         "input; "
         "expected '[', '{', or a literal"},
        {"[" + first + ", {\"sql\": \"DELETE FROM t WHERE a = ?\", \"paramsJson\": \"[[1]]\"}]",
         "statement 1 of 2: unsupported param value: [1]"},
        {"[" + first + ", {\"sql\": \" /* */ commit\", \"paramsJson\": \"[]\"}]",
         "statement 1 of 2: "s + kBatchControlsTransaction},
        {"[" + first + ", {\"sql\": \"ROLLBACK\", \"paramsJson\": \"[]\"}]",
         "statement 1 of 2: "s + kBatchControlsTransaction},
        {"[" + first + ", {\"sql\": \"savepoint x\", \"paramsJson\": \"[]\"}]",
         "statement 1 of 2: "s + kBatchControlsTransaction},
    };
    for (auto const& c : cases) {
        store_identity("alice");
        // Uses call because the batch helper can build only well-formed lists.
        EXPECT_EQ(error_of(call("local_db_run_batch",
                                {{"identityPublicKey", "alice"}, {"statements", Json::parse(c.statements)}})),
                  c.error)
            << c.statements;
    }
    // Too many statements, or too many bytes, are refused as a whole.
    std::vector<std::pair<std::string, std::string>> many(kMaxBatchStatements + 1, {"INSERT INTO t VALUES (1)", "[]"});
    // One statement more than the limit, each of them short, so the number is what refuses it.
    EXPECT_EQ(error_of(batch(many)), kBatchTooLarge);
    // Each text is half the limit plus its JSON brackets and quotes, so either fits alone and the
    // two together go over: the bytes are counted across the batch.
    std::string const big(kMaxBatchBytes / 2, 'x');
    EXPECT_EQ(error_of(batch({{"INSERT INTO t VALUES (?)", Json::array({big}).dump()},
                              {"INSERT INTO t VALUES (?)", Json::array({big}).dump()}})),
              kBatchTooLarge);
    EXPECT_EQ(count(), 0);
    // An empty batch is nothing to do; a table named like a keyword is no transaction statement.
    EXPECT_EQ(batch({}).value(), nullptr);
    ASSERT_FALSE(exec("CREATE TABLE \"commit\"(a)").is_error());
    // ENDORSE begins like the keyword END but is no SQL statement, so this batch fails, and the
    // count below shows that the insert ahead of it left no row.
    EXPECT_EQ(batch({{"INSERT INTO \"commit\" VALUES (1)", "[]"}, {"ENDORSE", "[]"}}).is_error(), true);
    EXPECT_EQ(count("\"commit\""), 0);
}

TEST_F(LocalDb, OnlyTheStoredIdentityHasACache) {
    struct Case {
        Json entry;            // what the key store held
        char const* admitted;  // the key whose cache then opens, or none
    };
    // Only a record whose publicKey is a non-empty string admits anyone. An empty publicKey does
    // not admit the empty key, and a bare array holding the name is not a record.
    Case const cases[] = {
        {Json(R"({"publicKey":"alice","privateKeyB64":"..."})"), "alice"},
        {Json(nullptr), nullptr},
        {Json("not a record"), nullptr},
        {Json(R"({"privateKeyB64":"..."})"), nullptr},
        {Json(R"({"publicKey":5})"), nullptr},
        {Json(R"({"publicKey":""})"), nullptr},
        {Json(R"(["alice"])"), nullptr},
    };
    for (auto const& c : cases) {
        // Each entry replaces the one before. The first case opens alice's connection, so the
        // later ones also show that an open connection does not keep a key admitted.
        note_stored_identity(state.local_db, c.entry);
        for (char const* key : {"alice", "bob", ""}) {
            auto answer =
                call("local_db_query", {{"identityPublicKey", key}, {"sql", "SELECT 1 AS one"}, {"paramsJson", "[]"}});
            // The null check has to come first, because comparing a std::string with a null
            // pointer is undefined.
            bool const admitted = c.admitted && std::string(key) == c.admitted;
            EXPECT_EQ(error_of(answer), admitted ? "(no error: [{\"one\":1}])" : kNotTheStoredIdentity)
                << c.entry << " " << key;
        }
    }
    // A refused key never gets a file, in any of the commands.
    for (auto const& [name, args] : std::vector<std::pair<std::string, Json>>{
             {"local_db_exec", {{"sql", "CREATE TABLE t(a)"}}},
             {"local_db_run", {{"sql", "CREATE TABLE t(a)"}, {"paramsJson", "[]"}}},
             {"local_db_query", {{"sql", "SELECT 1"}, {"paramsJson", "[]"}}},
             {"local_db_run_batch",
              {{"statements", Json::array({{{"sql", "CREATE TABLE t(a)"}, {"paramsJson", "[]"}}})}}}}) {
        // Copied because the loop's args are const; the key is added to the same otherwise valid
        // arguments for each command, so the identity is the one thing left to refuse.
        Json with_key = args;
        with_key["identityPublicKey"] = "bob";
        EXPECT_EQ(error_of(call(name, with_key)), kNotTheStoredIdentity) << name;
    }
    // Checked on disk, since an error answer alone would not show that no file was created first.
    EXPECT_FALSE(std::filesystem::exists(data() / "cache_bob.db"));
}

TEST_F(LocalDb, CacheCommandsAnswerInTheOrderTheyCame) {
    ASSERT_FALSE(exec("CREATE TABLE t(n)").is_error());
    // Sent one after another without waiting, as the page may: each sees the one before it.
    std::mutex m;
    // Filled by the callbacks under m, in the order they run, so an index in it is the position of
    // an answer and not the number of its call.
    std::vector<Json> answers;
    std::condition_variable all;
    constexpr int kCalls = 200;
    for (int i = 0; i < kCalls; ++i) {
        // Even calls insert and odd calls count, so each count depends on the inserts sent before
        // it.
        bool const write = i % 2 == 0;
        Json args =
            write ? Json{{"identityPublicKey", "alice"},
                         {"sql", "INSERT INTO t VALUES (?)"},
                         {"paramsJson", "[" + std::to_string(i) + "]"}}
                  : Json{{"identityPublicKey", "alice"}, {"sql", "SELECT count(*) AS n FROM t"}, {"paramsJson", "[]"}};
        dispatch_command(write ? "local_db_run" : "local_db_query", args, ctx, [&](Result<Json> r) {
            std::lock_guard lock(m);
            answers.push_back(r.is_error() ? Json(r.error()) : r.value());
            // Notifying with the lock held means the waiting test cannot see the last answer,
            // return and destroy these locals while the callback is still using the condition
            // variable.
            all.notify_all();
        });
    }
    std::unique_lock lock(m);
    // The predicate covers spurious wakeups and answers that came in before the wait began.
    ASSERT_TRUE(all.wait_for(lock, std::chrono::seconds(30), [&] { return answers.size() == kCalls; }));
    for (int i = 0; i < kCalls; ++i) {
        // Call i, when odd, has (i + 1) / 2 inserts ahead of it: call 1 expects 1, call 3 expects
        // 2 and call 199 expects 100. An answer out of place or a count that ran early breaks the
        // match.
        Json expected = i % 2 == 0 ? Json(nullptr) : Json::array({{{"n", (i + 1) / 2}}});
        EXPECT_EQ(answers[static_cast<std::size_t>(i)], expected) << i;
    }
}

}  // namespace
}  // namespace lumetta
