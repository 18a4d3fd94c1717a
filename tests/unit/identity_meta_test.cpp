/*
 * Tests the identity metadata file and the wipe that removes an identity from memory, key store
 * and disk. Each test that touches files points XDG_DATA_HOME at its own scratch directory, and
 * the files appear there under kAppIdentifier. Reading answers null for a file that is absent or
 * unusable, while writing reports an error. The wipe tests pass loaded key states, a fake secret
 * store and the message cache state to identity_wipe together, then check what is gone, what stays
 * and what a failure leaves behind.
 */
#include "lib/identity_meta.h"
#include "lib/local_db.h"
#include "../support/command_harness.h"
#include "../support/fake_secret_store.h"
#include "../support/scratch_dir.h"
#include "lib/base64.h"
#include "lib/encryption.h"
#include "lib/signing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace lumetta {
namespace {

using testing::CommandHarness;
using testing::FakeSecretStore;
using testing::ScratchDir;

EnvReader data_home(std::filesystem::path const& dir) { return testing::env_of({{"XDG_DATA_HOME", dir.string()}}); }

// Masks off the file type, so the result compares directly with values such as 0600.
unsigned mode_of(std::filesystem::path const& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Closes the file when the statement ends. It creates no parent directory, so the caller needs one
// to be there already.
void write_raw(std::filesystem::path const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string const kMeta = R"({"username":"ren\u00e9","sessionTokens":{"https://a.example":"tok"}})";

TEST(IdentityMeta, KeepsExactlyTheTextLastSet) {
    ScratchDir tmp;
    CommandHarness host(data_home(tmp.path()));
    EXPECT_EQ(host.call("identity_meta_get", Json::object()).value(), nullptr);

    // Each text is shorter than the one before, so remains of an earlier write would show. The
    // last one must come back as an empty string, not as null.
    for (std::string text : {kMeta, std::string("h\xc3\xa9 and trailing spaces   "), std::string()}) {
        ASSERT_EQ(host.call("identity_meta_set", {{"meta", text}}).value(), nullptr);
        EXPECT_EQ(host.call("identity_meta_get", Json::object()).value(), text);
    }
    auto const dir = tmp.path() / kAppIdentifier;
    // Nothing but the file itself is left behind.
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"identity-meta.json"});
}

TEST(IdentityMeta, SessionTokensAreReadableByTheUserOnly) {
    ScratchDir tmp;
    auto const dir = tmp.path() / kAppIdentifier;
    ASSERT_FALSE(identity_meta_set(data_home(tmp.path()), kMeta).is_error());
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(dir / "identity-meta.json"), 0600u);

    // A file left readable by an older build is replaced by a private one.
    ::chmod((dir / "identity-meta.json").c_str(), 0644);
    // A mode given when opening a file applies only on creation, so writing into the existing file
    // would leave it at 0644.
    ASSERT_FALSE(identity_meta_set(data_home(tmp.path()), kMeta).is_error());
    EXPECT_EQ(mode_of(dir / "identity-meta.json"), 0600u);
}

TEST(IdentityMeta, UnreadableFilesAnswerNull) {
    ScratchDir tmp;
    auto const env = data_home(tmp.path());
    // Nothing in this test creates the application directory, so the write below relies on this
    // call having done it.
    auto const path = identity_meta_path(env).value();
    write_raw(path, "{\"username\":\"\xff\"}");
    EXPECT_EQ(identity_meta_get(env), nullptr);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // a directory where the file should be
    EXPECT_EQ(identity_meta_get(env), nullptr);
    // The directory still occupies the path, and writing must report that instead of answering
    // null as reading does.
    EXPECT_TRUE(identity_meta_set(env, kMeta).is_error());
}

TEST(IdentityMeta, ADataDirectoryThatCannotBeCreated) {
    ScratchDir tmp;
    // A regular file stands where the data home should be, so creating a directory beneath it
    // fails with the system's "Not a directory".
    write_raw(tmp.path() / "plain-file", "x");
    auto const env = data_home(tmp.path() / "plain-file");
    EXPECT_EQ(identity_meta_get(env), nullptr);
    auto set = identity_meta_set(env, kMeta);
    ASSERT_TRUE(set.is_error());
    EXPECT_NE(set.error().find("Not a directory"), std::string::npos) << set.error();

    // Answers that every variable is unset, which leaves neither XDG_DATA_HOME nor HOME to build a
    // path from.
    auto no_home = [](char const*) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(identity_meta_get(no_home), nullptr);
    EXPECT_EQ(identity_meta_set(no_home, kMeta).error(), "could not determine the data directory: HOME is not set");
}

// The state identity_wipe works on, with both keys loaded. The DER array lists its 16 header bytes
// and leaves the other 32 to zero initialisation; these tests neither sign nor decrypt with the
// keys, so only their form matters.
struct Loaded {
    SigningState signing;
    EncryptionState encryption;
    Loaded() {
        unsigned char der[48] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
        unsigned char box[32] = {1};
        EXPECT_FALSE(load_signing_key(signing, base64_encode(der, sizeof der)).is_error());
        EXPECT_FALSE(load_encryption_key(encryption, base64_encode(box, sizeof box)).is_error());
    }
    bool empty() const { return !signing.secret_key && !encryption.secret_key; }
    LocalDbState local_db;
};

TEST(IdentityWipe, ForgetsKeysEntryAndFile) {
    ScratchDir tmp;
    auto const env = data_home(tmp.path());
    Loaded keys;
    FakeSecretStore store;
    store.entries["identity"] = "{\"privateKeyB64\":\"...\"}";
    // A second entry shows that the wipe removes the named account and not the whole store.
    store.entries["other"] = "kept";
    ASSERT_FALSE(identity_meta_set(env, kMeta).is_error());

    EXPECT_EQ(identity_wipe(keys.signing, keys.encryption, keys.local_db, store, env, "identity").value(), nullptr);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(store.entries.count("identity"), 0u);
    EXPECT_EQ(store.entries.count("other"), 1u);
    EXPECT_EQ(identity_meta_get(env), nullptr);

    // Again, with nothing left to remove.
    EXPECT_EQ(identity_wipe(keys.signing, keys.encryption, keys.local_db, store, env, "identity").value(), nullptr);
}

TEST(IdentityWipe, RemovesEveryMessageCacheWithItsOpenConnection) {
    ScratchDir tmp;
    auto const env = data_home(tmp.path());
    Loaded keys;
    FakeSecretStore store;
    // Has to come before ensure_conn, which refuses an identity that is not the stored one. The
    // JSON value is a string containing the identity's text, not an object.
    note_stored_identity(keys.local_db, Json(R"({"publicKey":"current-identity"})"));
    {
        std::lock_guard lock(keys.local_db.mutex);
        sqlite3* db = ensure_conn(keys.local_db, env, "current-identity").value();
        // In WAL mode SQLite keeps a "-wal" file beside the open database, so the wipe has
        // companion files to remove as well.
        ASSERT_FALSE(exec_batch(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES ('secret');").is_error());
    }
    auto const dir = tmp.path() / kAppIdentifier;
    // No connection was opened for this earlier identity, so its files can only be found by name.
    // other.db lacks the cache_ prefix and must survive.
    write_raw(dir / "cache_earlier_identity.db", "old");
    write_raw(dir / "cache_earlier_identity.db-journal", "old");
    write_raw(dir / "other.db", "kept");
    ASSERT_TRUE(std::filesystem::exists(dir / "cache_current_identity.db-wal"));

    EXPECT_EQ(identity_wipe(keys.signing, keys.encryption, keys.local_db, store, env, "identity").value(), nullptr);
    EXPECT_TRUE(keys.local_db.connections.empty());
    std::vector<std::string> left;
    for (auto const& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"other.db"});

    // Whatever the page still sends for the wiped identity, its cache does not come back.
    {
        std::lock_guard lock(keys.local_db.mutex);
        auto refused = ensure_conn(keys.local_db, env, "current-identity");
        ASSERT_TRUE(refused.is_error());
        EXPECT_EQ(refused.error(), kNotTheStoredIdentity);
    }
    // Opening a missing database would normally create it, so the refusal has to come before
    // SQLite is asked.
    EXPECT_FALSE(std::filesystem::exists(dir / "cache_current_identity.db"));

    // The next identity gets a fresh file.
    note_stored_identity(keys.local_db, Json(R"({"publicKey":"next-identity"})"));
    // Held to the end of the test, so it also covers the query and the closing of connections.
    std::lock_guard lock(keys.local_db.mutex);
    sqlite3* db = ensure_conn(keys.local_db, env, "next-identity").value();
    EXPECT_TRUE(query_rows(db, "SELECT name FROM sqlite_master", {}).value().empty());
    close_connections(keys.local_db);
}

TEST(IdentityWipe, NothingStoredStillEmptiesTheKeys) {
    ScratchDir tmp;
    Loaded keys;
    FakeSecretStore store;
    EXPECT_EQ(identity_wipe(keys.signing, keys.encryption, keys.local_db, store, data_home(tmp.path()), "identity").value(), nullptr);
    EXPECT_TRUE(keys.empty());
}

TEST(IdentityWipe, AFailedKeyStoreDeleteKeepsTheFile) {
    ScratchDir tmp;
    auto const env = data_home(tmp.path());
    // Both outcomes must stop the wipe in the same way. The keys are created anew in each round
    // because the wipe clears them even when it fails.
    for (auto outcome : {KeyStoreOutcome::Failure, KeyStoreOutcome::Invalid}) {
        Loaded keys;
        FakeSecretStore store;
        store.fail_remove = KeyStoreError{outcome, "key store: invalidate failed: Permission denied"};
        ASSERT_FALSE(identity_meta_set(env, kMeta).is_error());

        note_stored_identity(keys.local_db, Json(R"({"publicKey":"current-identity"})"));
        auto wiped = identity_wipe(keys.signing, keys.encryption, keys.local_db, store, env, "identity");
        ASSERT_TRUE(wiped.is_error());
        EXPECT_EQ(wiped.error(), "key store: invalidate failed: Permission denied");
        EXPECT_TRUE(keys.empty());  // the keys went first
        // The file is removed only after the key store entry, so a failed delete leaves the stored
        // identity and its metadata together and the wipe can be tried again.
        EXPECT_EQ(identity_meta_get(env), kMeta);
        // The identity is still stored, and so still has its cache.
        EXPECT_EQ(keys.local_db.identity, "current-identity");
    }
}

TEST(IdentityWipe, AMissingAccountClearsNothing) {
    CommandHarness host;
    unsigned char box[32] = {1};
    ASSERT_FALSE(host.call("load_encryption_key", {{"rawB64", base64_encode(box, sizeof box)}}).is_error());
    // The account argument is missing, so the call must fail before it clears anything, unlike a
    // key store failure, which comes after the keys are gone.
    EXPECT_TRUE(host.call("identity_wipe", Json::object()).is_error());
    EXPECT_TRUE(host.state.encryption.secret_key.has_value());
}

}  // namespace
}  // namespace lumetta
