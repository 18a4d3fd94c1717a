#pragma once

#include "json.h"
#include "paths.h"
#include "result.h"

#include <atomic>
#include <optional>
#include <string>
#include <variant>

namespace lumetta {

inline constexpr char const* kKeyStoreService = "lumetta";
// The account under which the page keeps its identity record.
inline constexpr char const* kIdentityAccount = "identity";

// Why a key-store operation gave no value.
enum class KeyStoreOutcome {
    NoEntry,  // absent, expired, revoked or not accessible
    Invalid,  // the description, the arguments or an empty value were refused
    Failure,  // anything else
};

struct KeyStoreError {
    KeyStoreOutcome outcome;
    std::string message;
};

using KeyStoreRead = std::variant<std::string, KeyStoreError>;
using KeyStoreStatus = std::optional<KeyStoreError>;  // empty on success

// One place that holds secret texts by account under the service "lumetta".
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual KeyStoreRead read(std::string const& account) = 0;
    // Adds or replaces.
    virtual KeyStoreStatus write(std::string const& account, std::string const& value) = 0;
    virtual KeyStoreStatus remove(std::string const& account) = 0;
};

// The Linux kernel key store: a "user" key in the session keyring, also linked into the
// persistent keyring when there is one.
class KernelKeyStore final : public SecretStore {
public:
    enum class Persistent { Use, Skip };
    explicit KernelKeyStore(Persistent persistent = Persistent::Use) : m_persistent(persistent) {}

    KeyStoreRead read(std::string const& account) override;
    KeyStoreStatus write(std::string const& account, std::string const& value) override;
    KeyStoreStatus remove(std::string const& account) override;

    // One (service, account) pair always names this one key.
    static std::string description(std::string const& account);

private:
    Persistent m_persistent;
};

// The desktop Secret Service (libsecret), in its default collection. It never prompts: the calls
// run on the main thread, and a prompt nobody answers would hang the window. Where no Secret
// Service runs, or it has no default collection, reads find no entry, and writes and removals
// fail (a copy from an earlier session may still be there), and a warning is logged once; a locked collection is read as empty,
// refuses writes, and refuses removal of an entry it holds.
class SecretServiceStore final : public SecretStore {
public:
    KeyStoreRead read(std::string const& account) override;
    KeyStoreStatus write(std::string const& account, std::string const& value) override;
    KeyStoreStatus remove(std::string const& account) override;

private:
    void warn_once(std::atomic<bool>& flag, std::string const& message);
    std::atomic<bool> m_warned_unavailable{false};
    std::atomic<bool> m_warned_locked{false};
};

// Which mirrored value may come back, per account: the digest of the value written last, or the
// mark of a removal. The mirror can hold a copy it failed to replace or remove (a locked or absent
// Secret Service); this record, kept outside it, says that copy is stale.
class MirrorRecord {
public:
    virtual ~MirrorRecord() = default;
    // Empty when nothing is recorded for the account.
    virtual std::optional<std::string> get(std::string const& account) = 0;
    // An empty mark forgets the account. False when the record could not be stored.
    virtual bool put(std::string const& account, std::string const& mark) = 0;
};

// The record as "key-store-mirror.json" in the data directory.
class FileMirrorRecord final : public MirrorRecord {
public:
    explicit FileMirrorRecord(EnvReader env) : m_env(std::move(env)) {}
    std::optional<std::string> get(std::string const& account) override;
    bool put(std::string const& account, std::string const& mark) override;

private:
    EnvReader m_env;
};

inline constexpr char const* kMirrorRecordFile = "key-store-mirror.json";
inline constexpr char const* kRemovedMark = "removed";
// The mark of a value: "sha256:" and its digest in hex.
std::string mirror_mark(std::string const& value);

// The kernel entry is the key store; the kernel forgets it at reboot and its persistent keyring
// expires when unused, so every write is mirrored in the Secret Service and a missing kernel entry
// is restored from the mirror, but only a mirrored value the record names: a removal or a newer
// write that the mirror missed is final.
class MirroredKeyStore final : public SecretStore {
public:
    MirroredKeyStore(SecretStore& primary, SecretStore& mirror, MirrorRecord& record)
        : m_primary(primary), m_mirror(mirror), m_record(record) {}

    KeyStoreRead read(std::string const& account) override;
    KeyStoreStatus write(std::string const& account, std::string const& value) override;
    KeyStoreStatus remove(std::string const& account) override;

private:
    void drop_stale_mirror(std::string const& account);
    SecretStore& m_primary;
    SecretStore& m_mirror;
    MirrorRecord& m_record;
};

// The process's key store: the kernel's, mirrored in the Secret Service.
SecretStore& process_key_store();

// The commands over a key store: the text or null; null; null.
Result<Json> keychain_get(SecretStore& store, std::string const& account);
Result<Json> keychain_set(SecretStore& store, std::string const& account, std::string const& password);

}  // namespace lumetta
