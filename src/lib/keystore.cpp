/*
 * Keeps each account's secret in the Linux kernel keyring, with a copy in a second store from
 * which a lost entry can be restored. MirroredKeyStore joins the two: the kernel's value wins, and
 * the mirror is used only when the kernel has no entry. A JSON file of SHA-256 marks records which
 * value is current, so read can tell a current copy from an outdated one before restoring it. That
 * is why write and remove update the record before they touch the mirror.
 */
#include "keystore.h"

#include "atomic_file.h"
#include "log.h"
#include "utf8_check.h"

#include <keyutils.h>
#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumetta {

namespace {

constexpr char const* kTarget = "app_lib::keystore";

KeyStoreError kernel_error(char const* operation, int err) {
    KeyStoreOutcome outcome = KeyStoreOutcome::Failure;
    switch (err) {
        case ENOKEY:
        case EKEYEXPIRED:
        case EKEYREVOKED:
        case EACCES:
            // Expired, revoked and inaccessible keys count as absent too, which lets
            // MirroredKeyStore turn to the mirror instead of failing.
            outcome = KeyStoreOutcome::NoEntry;
            break;
        case EINVAL:
            outcome = KeyStoreOutcome::Invalid;
            break;
        default:
            break;
    }
    return {outcome, std::string("key store: ") + operation + " failed: " + std::strerror(err)};
}

struct Keyrings {
    key_serial_t session;
    // Empty when it was not asked for or the kernel gave none; the session keyring then serves
    // alone.
    std::optional<key_serial_t> persistent;
};

std::variant<Keyrings, KeyStoreError> open_keyrings(KernelKeyStore::Persistent use_persistent) {
    // Turns the special ID into the keyring's real serial number, which the later calls use.
    key_serial_t session = keyctl_get_keyring_ID(KEY_SPEC_SESSION_KEYRING, 0);
    if (session < 0)
        return KeyStoreError{KeyStoreOutcome::Failure,
                             std::string("key store: no session keyring: ") + std::strerror(errno)};
    Keyrings rings{session, std::nullopt};
    // Also links the persistent keyring below the session keyring, so searches reach it.
    if (use_persistent == KernelKeyStore::Persistent::Use) {
        // The uid -1 stands for the calling user. Each call also restarts the persistent keyring's
        // expiry timer, so every read, write and remove that asks for it extends its life.
        long persistent = keyctl_get_persistent(static_cast<uid_t>(-1), session);
        if (persistent >= 0) rings.persistent = static_cast<key_serial_t>(persistent);
    }
    return rings;
}

// Adds a second link to the same key, not a copy. A failure is only logged, because the key stays
// reachable through the session keyring.
void link_persistent(Keyrings const& rings, key_serial_t key) {
    if (rings.persistent && keyctl_link(key, *rings.persistent) < 0)
        log::warn(kTarget, std::string("keystore: could not link the entry into the persistent keyring: ") +
                               std::strerror(errno));
}

}  // namespace

std::string KernelKeyStore::description(std::string const& account) {
    // The service has no ":", so the pair reads back one way only.
    return std::string(kKeyStoreService) + ":" + account;
}

KeyStoreRead KernelKeyStore::read(std::string const& account) {
    auto opened = open_keyrings(m_persistent);
    if (auto* error = std::get_if<KeyStoreError>(&opened)) return *error;
    auto const& rings = std::get<Keyrings>(opened);

    // The last argument links the key that was found straight into the session keyring; remove
    // passes 0 there because it is about to destroy the key.
    long found = keyctl_search(rings.session, "user", description(account).c_str(), rings.session);
    if (found < 0) return kernel_error("search", errno);
    auto key = static_cast<key_serial_t>(found);
    link_persistent(rings, key);

    void* buffer = nullptr;
    long size = keyctl_read_alloc(key, &buffer);
    if (size < 0) return kernel_error("read", errno);
    std::string value(static_cast<char const*>(buffer), static_cast<std::size_t>(size));
    // keyctl_read_alloc hands over a malloc'd buffer. It is wiped before it is freed, since free
    // leaves the secret's bytes in memory.
    sodium_memzero(buffer, static_cast<std::size_t>(size));
    std::free(buffer);
    if (auto bad = utf8_error(value)) {
        sodium_memzero(value.data(), value.size());
        return KeyStoreError{KeyStoreOutcome::Failure, "key store: the stored value is not UTF-8: " + *bad};
    }
    return value;
}

KeyStoreStatus KernelKeyStore::write(std::string const& account, std::string const& value) {
    auto opened = open_keyrings(m_persistent);
    if (auto* error = std::get_if<KeyStoreError>(&opened)) return *error;
    auto const& rings = std::get<Keyrings>(opened);

    // The kernel's "user" key type accepts no empty payload, so this case gets its own message
    // before the call.
    if (value.empty()) return KeyStoreError{KeyStoreOutcome::Invalid, "key store: an empty value cannot be stored"};
    // If the keyring already holds a key of this type and description, add_key updates it, so a
    // second write replaces the value.
    key_serial_t key = add_key("user", description(account).c_str(), value.data(), value.size(), rings.session);
    if (key < 0) return kernel_error("add", errno);
    link_persistent(rings, key);
    return std::nullopt;
}

KeyStoreStatus KernelKeyStore::remove(std::string const& account) {
    auto opened = open_keyrings(m_persistent);
    if (auto* error = std::get_if<KeyStoreError>(&opened)) return *error;
    auto const& rings = std::get<Keyrings>(opened);

    long found = keyctl_search(rings.session, "user", description(account).c_str(), 0);
    if (found < 0) return kernel_error("search", errno);
    // Invalidating takes the key out of all keyrings at once; unlinking it from the session
    // keyring would leave the persistent link in place.
    if (keyctl_invalidate(static_cast<key_serial_t>(found)) < 0) return kernel_error("invalidate", errno);
    return std::nullopt;
}

// Gives "sha256:" and 64 hex digits, two for each byte: 0xa7 becomes "a7". The record can thus
// recognise a value without holding it.
std::string mirror_mark(std::string const& value) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<unsigned char const*>(value.data()), value.size());
    static char const hex[] = "0123456789abcdef";
    std::string mark = "sha256:";
    for (unsigned char byte : digest) {
        mark += hex[byte >> 4];
        mark += hex[byte & 0x0f];
    }
    return mark;
}

namespace {

Result<std::filesystem::path> mirror_record_path(EnvReader const& env) {
    auto dir = TRY(data_dir(env));
    TRY(ensure_private_dir(dir));
    return dir / kMirrorRecordFile;
}

// The whole record; a missing or unreadable file records nothing.
Json read_mirror_record(std::filesystem::path const& path) {
    auto text = read_file(path);
    if (!text) return Json::object();
    // With exceptions off, broken text parses to a discarded value, which is not an object and so
    // counts as an empty record.
    auto parsed = Json::parse(text.value(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

}  // namespace

std::optional<std::string> FileMirrorRecord::get(std::string const& account) {
    auto path = mirror_record_path(m_env);
    if (!path) return std::nullopt;
    auto record = read_mirror_record(path.value());
    auto it = record.find(account);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool FileMirrorRecord::put(std::string const& account, std::string const& mark) {
    auto path = mirror_record_path(m_env);
    if (!path) return false;
    // The file holds all accounts, so it is read whole and written back with one entry changed.
    auto record = read_mirror_record(path.value());
    // An empty mark erases the entry. That is not the same as recording a removal: read restores a
    // mirror copy that has no mark.
    if (mark.empty())
        record.erase(account);
    else
        record[account] = mark;
    if (auto written = write_file_atomic(path.value(), record.dump(), 0600); written.is_error()) {
        log::warn(kTarget, "keystore: could not write " + path.value().string() + ": " + written.error());
        return false;
    }
    return true;
}

void MirroredKeyStore::drop_stale_mirror(std::string const& account) {
    // A failure is harmless to later reads, because the record already disagrees with the copy
    // left behind.
    if (auto failed = m_mirror.remove(account); failed && failed->outcome != KeyStoreOutcome::NoEntry)
        log::info(kTarget, "keystore: a stale Secret Service copy of \"" + account +
                               "\" could not be removed yet (" + failed->message + "); it is never restored");
}

KeyStoreRead MirroredKeyStore::read(std::string const& account) {
    auto found = m_primary.read(account);
    if (auto* value = std::get_if<std::string>(&found)) {
        // An entry written while no Secret Service ran gets its mirror now.
        auto mirrored = m_mirror.read(account);
        auto* copy = std::get_if<std::string>(&mirrored);
        // Written only when the copy is missing or different, so an ordinary read doesn't write to
        // the mirror. The result is ignored because the kernel has already supplied the value.
        if (!copy || *copy != *value) (void)m_mirror.write(account, *value);
        if (copy) sodium_memzero(copy->data(), copy->size());
        // Entries from before the record existed get theirs.
        auto const mark = mirror_mark(*value);
        // An absent mark also compares unequal, so this fills in missing marks and corrects one
        // that an earlier write failed to record.
        if (m_record.get(account) != mark) (void)m_record.put(account, mark);
        return found;
    }
    // Any other failure is returned as it is: the kernel may still hold a newer value than the
    // mirror.
    if (std::get<KeyStoreError>(found).outcome != KeyStoreOutcome::NoEntry) return found;

    auto mirrored = m_mirror.read(account);
    auto* value = std::get_if<std::string>(&mirrored);
    if (!value) return found;
    auto const recorded = m_record.get(account);
    // If the record has the mark of "new" and the mirror still holds "old", the marks differ and
    // "old" is refused. Without any mark the copy is accepted.
    if (recorded && *recorded != mirror_mark(*value)) {
        // Removed or replaced since: the mirror missed that, and must not undo it.
        sodium_memzero(value->data(), value->size());
        log::warn(kTarget, "keystore: the Secret Service holds a copy of \"" + account +
                               "\" that was removed or replaced; it is not restored");
        drop_stale_mirror(account);
        return found;
    }
    // A failed restore doesn't fail the read; the caller gets the mirror's value, and the next
    // read tries again.
    if (auto failed = m_primary.write(account, *value))
        log::warn(kTarget, "keystore: could not restore the entry into the kernel key store: " + failed->message);
    else
        log::info(kTarget, "keystore: restored the kernel key-store entry \"" + account + "\" from the Secret Service");
    return mirrored;
}

KeyStoreStatus MirroredKeyStore::write(std::string const& account, std::string const& value) {
    // Stops before the record and the mirror are touched, so both still match the earlier value.
    if (auto failed = m_primary.write(account, value)) return failed;
    bool const recorded = m_record.put(account, mirror_mark(value));
    // An empty status means success, so this returns early when the mirror took the new value.
    if (!m_mirror.write(account, value)) return std::nullopt;  // the mirror reports its own failures in the log
    // The mirror still holds the value before this one: take it away, or the record marks it stale.
    auto dropped = m_mirror.remove(account);
    bool const gone = !dropped || dropped->outcome == KeyStoreOutcome::NoEntry;
    // Either protection is enough: with the old copy gone there is nothing to restore, and with
    // the new mark recorded read refuses it. Only when both are missing could the old value
    // return, so only then is the write reported as failed, though the kernel already holds the
    // new value.
    if (!gone && !recorded)
        return KeyStoreError{KeyStoreOutcome::Failure,
                             "key store: an older copy in the Secret Service could not be replaced or removed (" +
                                 dropped->message + ")"};
    return std::nullopt;
}

KeyStoreStatus MirroredKeyStore::remove(std::string const& account) {
    // The removal is recorded first: whatever the mirror then does, its copy never comes back.
    auto const before = m_record.get(account);
    // Nothing has been removed yet when this fails, so the entry stays whole.
    if (!m_record.put(account, kRemovedMark))
        return KeyStoreError{KeyStoreOutcome::Failure,
                             std::string("key store: could not record the removal in ") + kMirrorRecordFile};
    auto removed = m_primary.remove(account);
    // The kernel still holds the entry, so the earlier mark is put back, or erased if there was
    // none. NoEntry goes on instead, because the mirror may still have a copy to drop.
    if (removed && removed->outcome != KeyStoreOutcome::NoEntry) {
        (void)m_record.put(account, before.value_or(""));
        return removed;
    }
    drop_stale_mirror(account);
    return removed;
}

SecretStore& process_key_store() {
    static KernelKeyStore kernel;
    static SecretServiceStore secret_service;
    static FileMirrorRecord record(process_env());
    // Built last because it works on the three objects above; statics are destroyed in reverse
    // order, so it also goes first.
    static MirroredKeyStore store(kernel, secret_service, record);
    return store;
}

Result<Json> keychain_get(SecretStore& store, std::string const& account) {
    auto found = store.read(account);
    if (auto* value = std::get_if<std::string>(&found)) return Json(std::move(*value));
    auto const& error = std::get<KeyStoreError>(found);
    // A missing entry answers null rather than an error, so the caller can tell it from a store
    // that failed.
    if (error.outcome == KeyStoreOutcome::NoEntry) return Json(nullptr);
    return make_error(error.message);
}

Result<Json> keychain_set(SecretStore& store, std::string const& account, std::string const& password) {
    if (auto failed = store.write(account, password)) return make_error(failed->message);
    return Json(nullptr);
}

}  // namespace lumetta
