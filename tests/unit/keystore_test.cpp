/*
 * Checks a key store that keeps entries in the kernel keyring and mirrors them into the Secret
 * Service, first with in-memory fakes, then against live services. Writes, reads and removals go
 * to the kernel store, whose failures are passed on. The mirror fills in when the kernel reports
 * NoEntry, and a record of marks tells a current mirror copy from a stale or removed one. Emptying
 * the kernel side alone plays a reboot. The live fixtures derive from KeystoreKernel, join a new
 * session keyring before touching keys, and skip unless environment variables select them.
 */
#include "lib/keystore.h"
#include "../support/command_harness.h"
#include "../support/fake_secret_store.h"
#include "../support/scratch_dir.h"
#include "lib/base64.h"
#include "lib/log.h"

#include <gtest/gtest.h>
#include <keyutils.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumetta {
namespace {

using testing::FakeSecretStore;
using testing::MemoryMirrorRecord;

KeyStoreError const kBroken{KeyStoreOutcome::Failure, "broken"};

// Folds both outcomes into one string, so a single EXPECT_EQ covers them and a mismatch prints the
// store's message. An error holding "quota" reads as "(error: quota)". get_if yields null for the
// error alternative, so the std::get after it does not throw.
std::string value_of(KeyStoreRead const& read) {
    if (auto* value = std::get_if<std::string>(&read)) return *value;
    return "(error: " + std::get<KeyStoreError>(read).message + ")";
}

// --- The mirror over two stores in memory: always run.

TEST(KeyStoreMirror, WritesGoToBothAndReadsComeFromTheKernel) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    EXPECT_FALSE(store.write("identity", "secret-json"));
    EXPECT_EQ(kernel.entries["identity"], "secret-json");
    EXPECT_EQ(mirror.entries["identity"], "secret-json");
    mirror.entries["identity"] = "stale";  // the kernel entry wins and refreshes the mirror
    EXPECT_EQ(value_of(store.read("identity")), "secret-json");
    EXPECT_EQ(mirror.entries["identity"], "secret-json");
}

TEST(KeyStoreMirror, AMissingKernelEntryIsRestoredFromTheMirror) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    mirror.entries["identity"] = "from-before-the-reboot";
    EXPECT_EQ(value_of(store.read("identity")), "from-before-the-reboot");
    EXPECT_EQ(kernel.entries["identity"], "from-before-the-reboot");

    // Restoring into the kernel may fail; the value is still answered.
    FakeSecretStore full_kernel;
    full_kernel.fail_write = KeyStoreError{KeyStoreOutcome::Failure, "quota"};
    // The second store shares the mirror and the record with the first, but its kernel refuses
    // writes. The refill is a side effect of the read, so its failure must not turn a found value
    // into an error.
    MirroredKeyStore store2(full_kernel, mirror, record);
    EXPECT_EQ(value_of(store2.read("identity")), "from-before-the-reboot");
}

TEST(KeyStoreMirror, KernelWriteFailuresAreAnsweredAndMirrorFailuresAreNot) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    kernel.fail_write = KeyStoreError{KeyStoreOutcome::Invalid, "key store: an empty value cannot be stored"};
    auto failed = store.write("identity", "");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->outcome, KeyStoreOutcome::Invalid);
    // The empty call list shows that the kernel is written first and that its failure stops the
    // write. Were the mirror written anyway, it would hold a value the kernel refused, and a later
    // restore could bring it up again.
    EXPECT_TRUE(mirror.calls.empty());

    kernel.fail_write.reset();
    mirror.fail_write = kBroken;
    EXPECT_FALSE(store.write("identity", "v"));
    EXPECT_EQ(kernel.entries["identity"], "v");
}

// NoEntry is the kernel answer that sends a read to the mirror. An input/output error does not say
// whether the entry exists, so it goes back to the caller with its message intact, and the empty
// call list shows that the mirror was not even asked.
TEST(KeyStoreMirror, OtherKernelReadFailuresDoNotConsultTheMirror) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    mirror.entries["identity"] = "mirrored";
    kernel.fail_read = KeyStoreError{KeyStoreOutcome::Failure, "key store: read failed: Input/output error"};
    EXPECT_EQ(value_of(store.read("identity")), "(error: key store: read failed: Input/output error)");
    EXPECT_TRUE(mirror.calls.empty());
}

TEST(KeyStoreMirror, RemovalClearsBoth) {
    // The kernel alone decides the answer: the rows with an entry there succeed and the two
    // without one give NoEntry, even the second row, where a mirror copy is cleared along the way.
    struct Case {
        bool in_kernel, in_mirror;
        std::optional<KeyStoreError> mirror_fails;
        std::optional<KeyStoreOutcome> expected;  // nothing: success
    };
    Case const cases[] = {
        {true, true, std::nullopt, std::nullopt},
        {false, true, std::nullopt, KeyStoreOutcome::NoEntry},  // NoEntry lets the wipe go on
        {true, false, std::nullopt, std::nullopt},
        {false, false, std::nullopt, KeyStoreOutcome::NoEntry},
        {true, true, kBroken, std::nullopt},  // the copy left behind is recorded as removed
    };
    for (auto const& c : cases) {
        FakeSecretStore kernel, mirror;
        MemoryMirrorRecord record;
        MirroredKeyStore store(kernel, mirror, record);
        if (c.in_kernel) kernel.entries["identity"] = "v";
        if (c.in_mirror) mirror.entries["identity"] = "v";
        mirror.fail_remove = c.mirror_fails;
        auto removed = store.remove("identity");
        EXPECT_EQ(removed.has_value(), c.expected.has_value());
        if (removed && c.expected) {
            EXPECT_EQ(removed->outcome, *c.expected);
        }
        EXPECT_TRUE(kernel.entries.empty());
        if (!c.mirror_fails) {
            EXPECT_TRUE(mirror.entries.empty());
        }
    }
}

// The command layer turns NoEntry on a read into a null value, so callers can tell an absent entry
// from a broken store. Writes have no such case: the three outcomes come back as errors carrying
// the store's message.
TEST(KeyStoreMirror, CommandAnswersFollowTheOutcome) {
    FakeSecretStore store;
    EXPECT_EQ(keychain_get(store, "identity").value(), nullptr);
    EXPECT_EQ(keychain_set(store, "identity", "v").value(), nullptr);
    EXPECT_EQ(keychain_get(store, "identity").value(), "v");
    for (auto outcome : {KeyStoreOutcome::Invalid, KeyStoreOutcome::Failure}) {
        store.fail_read = KeyStoreError{outcome, "why"};
        EXPECT_EQ(keychain_get(store, "identity").error(), "why");
    }
    for (auto outcome : {KeyStoreOutcome::NoEntry, KeyStoreOutcome::Invalid, KeyStoreOutcome::Failure}) {
        store.fail_write = KeyStoreError{outcome, "why not"};
        EXPECT_EQ(keychain_set(store, "identity", "v").error(), "why not");
    }
}

TEST(KeyStoreMirror, ARemovalTheMirrorCouldNotFollowIsFinal) {
    for (auto const& why : {KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: not available: no bus"},
                            KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: the desktop keyring is locked"}}) {
        FakeSecretStore kernel, mirror;
        MemoryMirrorRecord record;
        MirroredKeyStore store(kernel, mirror, record);
        ASSERT_FALSE(store.write("identity", "wiped-identity"));
        mirror.fail_remove = why;
        // Success here means that the kernel entry is gone and the record marks the account as
        // removed, while the mirror still holds "wiped-identity". Without that mark the next read
        // would find NoEntry in the kernel and restore the removed value.
        EXPECT_FALSE(store.remove("identity"));
        EXPECT_TRUE(kernel.entries.empty());
        EXPECT_EQ(mirror.entries["identity"], "wiped-identity");

        // A reboot: the kernel is empty and the mirror still has the copy, which stays dead.
        EXPECT_EQ(std::get<KeyStoreError>(store.read("identity")).outcome, KeyStoreOutcome::NoEntry);
        EXPECT_TRUE(kernel.entries.empty());
        // Once the mirror answers again, the stale copy goes.
        mirror.fail_remove.reset();
        EXPECT_EQ(std::get<KeyStoreError>(store.read("identity")).outcome, KeyStoreOutcome::NoEntry);
        EXPECT_TRUE(mirror.entries.empty());
        // A new identity afterwards is mirrored and restored as usual.
        ASSERT_FALSE(store.write("identity", "next-identity"));
        kernel.entries.clear();
        EXPECT_EQ(value_of(store.read("identity")), "next-identity");
    }
}

TEST(KeyStoreMirror, ARemovalThatCannotBeRecordedRemovesNothing) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    ASSERT_FALSE(store.write("identity", "v"));
    // Set after the write, so the write's own mark is stored and the removal's mark is what fails.
    // A removal that went ahead unrecorded could be undone later by a restore from the mirror, so
    // it is refused with both copies left in place.
    record.fail_put = true;
    auto failed = store.remove("identity");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->outcome, KeyStoreOutcome::Failure);
    EXPECT_EQ(kernel.entries["identity"], "v");
    EXPECT_EQ(mirror.entries["identity"], "v");
}

TEST(KeyStoreMirror, AKernelRemovalThatFailsLeavesTheRecordAsItWas) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    ASSERT_FALSE(store.write("identity", "v"));
    kernel.fail_remove = kBroken;
    EXPECT_EQ(store.remove("identity")->message, "broken");
    // The mark must match "v" again once the removal has failed. Were it left as removed, the
    // mirror's good copy would be thrown away after the next reboot, although the caller was told
    // that the removal did not happen.
    EXPECT_EQ(record.get("identity"), mirror_mark("v"));
    EXPECT_EQ(mirror.entries["identity"], "v");
}

TEST(KeyStoreMirror, AMirrorThatMissedAWriteNeverBringsTheOlderValueBack) {
    // The kernel takes "newer" while the mirror misses it and may keep "older". Removing the old
    // copy or recording it as stale is enough to keep it from coming back. When both fail, as in
    // the last row, the write answers an error.
    struct Case {
        std::optional<KeyStoreError> remove_fails;
        bool record_fails;
        bool write_answers_error;
    };
    Case const cases[] = {
        {std::nullopt, false, false},  // the older copy is removed
        {kBroken, false, false},       // it stays, recorded as stale
        {std::nullopt, true, false},   // removed, though nothing could be recorded
        {kBroken, true, true},         // neither: the write says so
    };
    for (auto const& c : cases) {
        FakeSecretStore kernel, mirror;
        MemoryMirrorRecord record;
        MirroredKeyStore store(kernel, mirror, record);
        ASSERT_FALSE(store.write("identity", "older"));
        mirror.fail_write = kBroken;
        mirror.fail_remove = c.remove_fails;
        record.fail_put = c.record_fails;
        EXPECT_EQ(store.write("identity", "newer").has_value(), c.write_answers_error);
        // The kernel has the new value in all four rows, so an error from write does not mean that
        // the old value is still in force.
        EXPECT_EQ(kernel.entries["identity"], "newer");
        if (c.write_answers_error) continue;
        kernel.entries.clear();  // a reboot
        // The record accepts marks again before the read, while the mirror's faults stay set. In
        // the second row the old copy is therefore still there, and its stale mark alone makes the
        // read answer NoEntry.
        record.fail_put = false;
        EXPECT_EQ(std::get<KeyStoreError>(store.read("identity")).outcome, KeyStoreOutcome::NoEntry);
        EXPECT_TRUE(kernel.entries.empty());
    }
}

TEST(KeyStoreMirror, AnEntryFromBeforeTheRecordIsRestoredAndThenRecorded) {
    FakeSecretStore kernel, mirror;
    MemoryMirrorRecord record;
    MirroredKeyStore store(kernel, mirror, record);
    mirror.entries["identity"] = "from-an-older-version";
    EXPECT_EQ(value_of(store.read("identity")), "from-an-older-version");
    EXPECT_EQ(value_of(store.read("identity")), "from-an-older-version");
    EXPECT_EQ(record.get("identity"), mirror_mark("from-an-older-version"));
}

TEST(KeyStoreMirror, TheRecordFileIsPrivateAndHoldsNoValue) {
    testing::ScratchDir tmp;
    FileMirrorRecord record(testing::env_of({{"XDG_DATA_HOME", tmp.path().string()}}));
    EXPECT_EQ(record.get("identity"), std::nullopt);
    ASSERT_TRUE(record.put("identity", mirror_mark("secret-json")));
    ASSERT_TRUE(record.put("other", kRemovedMark));
    EXPECT_EQ(record.get("identity"), mirror_mark("secret-json"));
    EXPECT_EQ(record.get("other"), kRemovedMark);
    ASSERT_TRUE(record.put("other", ""));
    EXPECT_EQ(record.get("other"), std::nullopt);
    auto const file = tmp.path() / kAppIdentifier / kMirrorRecordFile;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The file holds marks in place of values: the 11 characters of "secret-json" become a mark of
    // 71, and the value itself must not appear in the text.
    EXPECT_EQ(text.str().find("secret-json"), std::string::npos);
    EXPECT_EQ(mirror_mark("secret-json").size(), 7u + 64u);
}

// --- The real kernel key store. Only inside a throw-away session keyring (tests/e2e/keystore.sh):
// run elsewhere, these would write into the user's own keyrings.

bool in_test_session() { return std::getenv("KEYCTL_SESSION_TEST") != nullptr; }

// The process id keeps runs apart and the counter keeps accounts within a run apart, as in
// "test-4711-0" and then "test-4711-1". The persistent keyring outlives a session, so a reused
// name could meet an old entry.
std::string unique_account() {
    static std::atomic<int> counter{0};
    return "test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

class KeystoreKernel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!in_test_session()) GTEST_SKIP() << "set KEYCTL_SESSION_TEST and run inside `keyctl session -`";
        // Each test gets its own new session keyring.
        ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
        account = unique_account();
    }
    // TearDown runs even when SetUp skipped. The account is still empty then, so a skipped test
    // does not reach into the user's keyrings. The result is ignored because a test may have
    // removed its entry already, which gives NoEntry.
    void TearDown() override {
        if (!account.empty()) (void)store.remove(account);
    }

    KernelKeyStore store;
    std::string account;
};

TEST_F(KeystoreKernel, AnAccountNeverWrittenHasNoEntry) {
    auto read = store.read(account);
    ASSERT_TRUE(std::holds_alternative<KeyStoreError>(read));
    EXPECT_EQ(std::get<KeyStoreError>(read).outcome, KeyStoreOutcome::NoEntry);
    EXPECT_EQ(keychain_get(store, account).value(), nullptr);
    EXPECT_EQ(store.remove(account)->outcome, KeyStoreOutcome::NoEntry);
}

TEST_F(KeystoreKernel, TheSecondWriteReplacesTheFirst) {
    EXPECT_EQ(keychain_set(store, account, "first").value(), nullptr);
    EXPECT_EQ(keychain_set(store, account, "{\"second\":\"h\xc3\xa9\"}").value(), nullptr);
    EXPECT_EQ(keychain_get(store, account).value(), "{\"second\":\"h\xc3\xa9\"}");
    // One key under the description, not two.
    key_serial_t session = keyctl_get_keyring_ID(KEY_SPEC_SESSION_KEYRING, 0);
    void* list = nullptr;
    // A keyring's payload is an array of key ids, read into a buffer that the caller must free.
    // The size counts bytes: 8 bytes are two ids of 4 bytes.
    long size = keyctl_read_alloc(session, &list);
    ASSERT_GE(size, 0);
    int matching = 0;
    for (long i = 0; i < size / long(sizeof(key_serial_t)); ++i) {
        char* description = nullptr;
        if (keyctl_describe_alloc(static_cast<key_serial_t*>(list)[i], &description) < 0) continue;
        // The kernel describes a key as type;uid;gid;perm;description. Including the semicolon
        // compares the whole last field, so a key whose description merely ends the same way is
        // not counted.
        if (std::string(description).ends_with(";" + KernelKeyStore::description(account))) ++matching;
        std::free(description);
    }
    std::free(list);
    EXPECT_EQ(matching, 1);
}

TEST_F(KeystoreKernel, InvalidWritesAreRefused) {
    auto empty = store.write(account, "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->outcome, KeyStoreOutcome::Invalid);
    EXPECT_EQ(keychain_set(store, account, "").error(), "key store: an empty value cannot be stored");

    auto too_large = store.write(account, std::string(40000, 'x'));  // a "user" key holds at most 32767 bytes
    ASSERT_TRUE(too_large);
    EXPECT_EQ(too_large->outcome, KeyStoreOutcome::Invalid) << too_large->message;

    auto long_name = store.write(std::string(5000, 'a'), "v");  // descriptions end at 4095 bytes
    ASSERT_TRUE(long_name);
    EXPECT_EQ(long_name->outcome, KeyStoreOutcome::Invalid) << long_name->message;
    EXPECT_TRUE(std::holds_alternative<KeyStoreError>(store.read(account)));
}

TEST_F(KeystoreKernel, AValueThatIsNotUtf8IsAFailureNotNull) {
    key_serial_t session = keyctl_get_keyring_ID(KEY_SPEC_SESSION_KEYRING, 0);
    std::string const bytes = "ab\xff";
    // add_key goes straight to the kernel, past the store's write. Of the three bytes, "a" and "b"
    // are valid and 0xff cannot occur in UTF-8, hence index 2 in the message. A null answer here
    // would look like an account without an entry.
    ASSERT_GE(add_key("user", KernelKeyStore::description(account).c_str(), bytes.data(), bytes.size(), session), 0);
    auto read = keychain_get(store, account);
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error(), "key store: the stored value is not UTF-8: invalid utf-8 sequence of 1 bytes from index 2");
}

TEST_F(KeystoreKernel, RevokedAndRemovedKeysHaveNoEntry) {
    ASSERT_FALSE(store.write(account, "v"));
    ASSERT_FALSE(store.remove(account));
    EXPECT_EQ(keychain_get(store, account).value(), nullptr);
    EXPECT_EQ(store.remove(account)->outcome, KeyStoreOutcome::NoEntry);

    ASSERT_FALSE(store.write(account, "v"));
    long key = keyctl_search(KEY_SPEC_SESSION_KEYRING, "user", KernelKeyStore::description(account).c_str(), 0);
    ASSERT_GE(key, 0);
    // Revoking differs from removing: the key may still be linked but can no longer be read. The
    // store has to fold that kernel error into NoEntry, or keychain_get would answer an error in
    // place of null.
    ASSERT_EQ(keyctl_revoke(static_cast<key_serial_t>(key)), 0);
    EXPECT_EQ(keychain_get(store, account).value(), nullptr);
}

TEST_F(KeystoreKernel, ThePersistentKeyringCarriesTheEntryIntoANewSession) {
    // The uid -1 means the calling user. The call doubles as a probe: where it fails, the entry
    // could not outlive the session and there is nothing to check.
    if (keyctl_get_persistent(static_cast<uid_t>(-1), KEY_SPEC_SESSION_KEYRING) < 0)
        GTEST_SKIP() << "this kernel offers no persistent keyring";
    ASSERT_FALSE(store.write(account, "survives"));
    ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);  // as after logging in again
    EXPECT_EQ(value_of(store.read(account)), "survives");

    // The counter-check: with Persistent::Skip the entry is lost along with the session keyring,
    // so "survives" must have come through the persistent one.
    KernelKeyStore session_only(KernelKeyStore::Persistent::Skip);
    std::string const other = unique_account();
    ASSERT_FALSE(session_only.write(other, "gone"));
    ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
    EXPECT_EQ(keychain_get(session_only, other).value(), nullptr);
}

// --- The Secret Service mirror against a real daemon (or none) on a private bus, set up by
// tests/e2e/keystore.sh: LUMETTA_TEST_SECRET_SERVICE is "running" or "absent".

std::string secret_service_mode() {
    // getenv answers null for an unset variable, and a std::string must not be built from null, so
    // unset becomes "", which matches no mode. The value "locked" is also in use, by
    // KeystoreLockedSecretService.
    char const* mode = std::getenv("LUMETTA_TEST_SECRET_SERVICE");
    return mode ? mode : "";
}

class KeystoreSecretService : public KeystoreKernel {
protected:
    void SetUp() override {
        if (secret_service_mode() != "running") GTEST_SKIP() << "needs a Secret Service (LUMETTA_TEST_SECRET_SERVICE)";
        KeystoreKernel::SetUp();
    }
    void TearDown() override {
        if (!account.empty()) (void)mirror.remove(account);
        KeystoreKernel::TearDown();
    }
    SecretServiceStore mirror;
    MemoryMirrorRecord record;
};

TEST_F(KeystoreSecretService, StoresReadsAndClears) {
    EXPECT_EQ(std::get<KeyStoreError>(mirror.read(account)).outcome, KeyStoreOutcome::NoEntry);
    ASSERT_FALSE(mirror.write(account, "one"));
    ASSERT_FALSE(mirror.write(account, "two \xc3\xa9"));
    EXPECT_EQ(value_of(mirror.read(account)), "two \xc3\xa9");
    EXPECT_FALSE(mirror.remove(account));
    EXPECT_EQ(mirror.remove(account)->outcome, KeyStoreOutcome::NoEntry);
}

TEST_F(KeystoreSecretService, AnEntryTheKernelForgotComesBack) {
    MirroredKeyStore mirrored(store, mirror, record);
    ASSERT_EQ(keychain_set(mirrored, account, "identity-json").value(), nullptr);
    EXPECT_EQ(value_of(mirror.read(account)), "identity-json");

    // A reboot: the kernel's keyrings start empty.
    ASSERT_FALSE(store.remove(account));
    ASSERT_GE(keyctl_join_session_keyring(nullptr), 0);
    EXPECT_EQ(keychain_get(mirrored, account).value(), "identity-json");
    EXPECT_EQ(value_of(store.read(account)), "identity-json");  // back in the kernel

    ASSERT_FALSE(mirrored.remove(account));
    EXPECT_EQ(keychain_get(mirrored, account).value(), nullptr);
    EXPECT_EQ(std::get<KeyStoreError>(mirror.read(account)).outcome, KeyStoreOutcome::NoEntry);
}

TEST_F(KeystoreSecretService, AnEntryWrittenWithoutAMirrorGetsOneOnRead) {
    ASSERT_FALSE(store.write(account, "older"));
    MirroredKeyStore mirrored(store, mirror, record);
    EXPECT_EQ(value_of(mirrored.read(account)), "older");
    EXPECT_EQ(value_of(mirror.read(account)), "older");
}

TEST_F(KeystoreSecretService, TheCommandsUseTheMirroredStore) {
    testing::ScratchDir tmp;
    testing::CommandHarness host(testing::env_of({{"XDG_DATA_HOME", tmp.path().string()}}));
    ASSERT_EQ(host.call("keychain_set", {{"account", account}, {"password", "p"}}).value(), nullptr);
    EXPECT_EQ(value_of(mirror.read(account)), "p");
    ASSERT_FALSE(store.remove(account));
    EXPECT_EQ(host.call("keychain_get", {{"account", account}}).value(), "p");
    ASSERT_EQ(host.call("identity_wipe", {{"account", account}}).value(), nullptr);
    EXPECT_EQ(host.call("keychain_get", {{"account", account}}).value(), nullptr);
    EXPECT_EQ(std::get<KeyStoreError>(mirror.read(account)).outcome, KeyStoreOutcome::NoEntry);
}

// The user's keyring can be locked (no login password, or locked by hand): nothing may prompt.
class KeystoreLockedSecretService : public KeystoreKernel {
protected:
    void SetUp() override {
        if (secret_service_mode() != "locked") GTEST_SKIP() << "needs a Secret Service to lock";
        KeystoreKernel::SetUp();
    }
    // Locking needs no password; unlocking again would, so each run locks a daemon of its own.
    static void lock_default_collection() {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        ASSERT_TRUE(service) << error->message;
        SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                        SECRET_COLLECTION_NONE, nullptr, &error);
        ASSERT_TRUE(collection);
        // The list borrows the collection: g_list_free releases the list nodes, and the collection
        // needs its own unref.
        GList* objects = g_list_append(nullptr, collection);
        ASSERT_GE(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
        g_list_free(objects);
        g_object_unref(collection);
        g_object_unref(service);
    }
    SecretServiceStore mirror;
    MemoryMirrorRecord record;
};

TEST_F(KeystoreLockedSecretService, NothingPromptsAndNothingIsLost) {
    auto stored = mirror.write(account, "mirrored");
    ASSERT_FALSE(stored) << stored->message;
    lock_default_collection();
    MirroredKeyStore mirrored(store, mirror, record);

    // Reads see no mirror; writes reach the kernel and the mirror refuses quietly.
    EXPECT_EQ(std::get<KeyStoreError>(mirror.read(account)).outcome, KeyStoreOutcome::NoEntry);
    EXPECT_EQ(keychain_get(mirrored, account).value(), nullptr);
    // Asked directly, the mirror reports Failure. Behind mirrored the same refusal is hidden, and
    // the kernel's success is what the caller sees.
    EXPECT_EQ(mirror.write(account, "other")->outcome, KeyStoreOutcome::Failure);
    EXPECT_EQ(keychain_set(mirrored, account, "kernel").value(), nullptr);
    EXPECT_EQ(keychain_get(mirrored, account).value(), "kernel");

    // The locked copy cannot go, so the removal is recorded and the copy is never restored.
    EXPECT_EQ(mirror.remove(account)->message,
              "Secret Service: the desktop keyring is locked; unlock it to remove the entry");
    EXPECT_FALSE(mirrored.remove(account));
    EXPECT_EQ(std::get<KeyStoreError>(store.read(account)).outcome, KeyStoreOutcome::NoEntry);
    EXPECT_EQ(record.get(account), kRemovedMark);
    account.clear();  // the entry stays in the throw-away keyring
}

class KeystoreNoSecretService : public KeystoreKernel {
protected:
    void SetUp() override {
        if (secret_service_mode() != "absent") GTEST_SKIP() << "needs a bus without a Secret Service";
        KeystoreKernel::SetUp();
    }
};

TEST_F(KeystoreNoSecretService, TheKernelAloneServesAndOneWarningIsLogged) {
    testing::ScratchDir logs;
    log::set_stdout(false);
    log::init_file(logs.path());
    {
        SecretServiceStore mirror;
        MemoryMirrorRecord record;
        MirroredKeyStore mirrored(store, mirror, record);
        // Five calls go through the mirrored store with no service behind it. The kernel answers
        // them, and the log must still hold one warning, not one for each call.
        EXPECT_EQ(keychain_get(mirrored, account).value(), nullptr);
        EXPECT_EQ(keychain_set(mirrored, account, "v").value(), nullptr);
        EXPECT_EQ(keychain_get(mirrored, account).value(), "v");
        EXPECT_FALSE(mirrored.remove(account));
        EXPECT_EQ(keychain_get(mirrored, account).value(), nullptr);
    }
    log::close_file();
    log::set_stdout(true);
    std::ifstream in(logs.path() / "lumetta.log");
    std::stringstream text;
    text << in.rdbuf();
    std::string const log_text = text.str();
    std::size_t count = 0;
    // Counts matches by searching again from one past the last hit; without ++at the same hit
    // would be found for ever.
    for (std::size_t at = 0; (at = log_text.find("no Secret Service is available", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 1u) << log_text;
    EXPECT_NE(log_text.find("[app_lib::keystore][WARN]"), std::string::npos) << log_text;
    // The value is searched for with its quotes, as a bare v would also match ordinary words in
    // the log.
    EXPECT_EQ(log_text.find("\"v\""), std::string::npos);
}

}  // namespace
}  // namespace lumetta
