#include "keystore.h"

#include "commands.h"
#include "log.h"
#include "utf8_check.h"

#include <keyutils.h>
#include <libsecret/secret.h>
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
    std::optional<key_serial_t> persistent;
};

std::variant<Keyrings, KeyStoreError> open_keyrings(KernelKeyStore::Persistent use_persistent) {
    key_serial_t session = keyctl_get_keyring_ID(KEY_SPEC_SESSION_KEYRING, 0);
    if (session < 0)
        return KeyStoreError{KeyStoreOutcome::Failure,
                             std::string("key store: no session keyring: ") + std::strerror(errno)};
    Keyrings rings{session, std::nullopt};
    // Also links the persistent keyring below the session keyring, so searches reach it.
    if (use_persistent == KernelKeyStore::Persistent::Use) {
        long persistent = keyctl_get_persistent(static_cast<uid_t>(-1), session);
        if (persistent >= 0) rings.persistent = static_cast<key_serial_t>(persistent);
    }
    return rings;
}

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

    long found = keyctl_search(rings.session, "user", description(account).c_str(), rings.session);
    if (found < 0) return kernel_error("search", errno);
    auto key = static_cast<key_serial_t>(found);
    link_persistent(rings, key);

    void* buffer = nullptr;
    long size = keyctl_read_alloc(key, &buffer);
    if (size < 0) return kernel_error("read", errno);
    std::string value(static_cast<char const*>(buffer), static_cast<std::size_t>(size));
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

    if (value.empty()) return KeyStoreError{KeyStoreOutcome::Invalid, "key store: an empty value cannot be stored"};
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
    if (keyctl_invalidate(static_cast<key_serial_t>(found)) < 0) return kernel_error("invalidate", errno);
    return std::nullopt;
}

namespace {

SecretSchema const* mirror_schema() {
    static SecretSchema const schema = [] {
        SecretSchema s{};
        s.name = "q-vorn.lumetta.KeyStore";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// No session bus, or nobody owns (or can be started for) the Secret Service name.
bool is_unavailable(GError const* error) {
    if (error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR) return true;
    if (error->domain != G_DBUS_ERROR) return false;
    switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_FILE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
    }
}

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
};

}  // namespace

void SecretServiceStore::warn_unavailable(std::string const& why) {
    if (m_warned.exchange(true)) return;
    log::warn(kTarget, "keystore: no Secret Service is available (" + why +
                           "); the identity is kept only in the kernel key store, which forgets it at reboot");
}

KeyStoreRead SecretServiceStore::read(std::string const& account) {
    ErrorHolder e;
    gchar* secret = secret_password_lookup_sync(mirror_schema(), nullptr, &e.error, "service", kKeyStoreService,
                                                "account", account.c_str(), nullptr);
    if (e.error) {
        std::string why = e.error->message;
        if (is_unavailable(e.error)) {
            warn_unavailable(why);
            return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: not available: " + why};
        }
        log::warn(kTarget, "keystore: could not read the Secret Service entry: " + why);
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: " + why};
    }
    if (!secret) return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: no entry"};
    std::string value(secret);
    secret_password_free(secret);  // wipes the copy it handed out
    if (value.empty() || utf8_error(value)) {
        sodium_memzero(value.data(), value.size());
        log::warn(kTarget, "keystore: the Secret Service entry is not usable text; ignoring it");
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: the stored value is not usable text"};
    }
    return value;
}

KeyStoreStatus SecretServiceStore::write(std::string const& account, std::string const& value) {
    ErrorHolder e;
    std::string label = "Lumetta key store (" + account + ")";
    gboolean stored =
        secret_password_store_sync(mirror_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                   &e.error, "service", kKeyStoreService, "account", account.c_str(), nullptr);
    if (stored) return std::nullopt;
    std::string why = e.error ? e.error->message : "unknown error";
    if (e.error && is_unavailable(e.error))
        warn_unavailable(why);
    else
        log::warn(kTarget, "keystore: could not mirror the entry in the Secret Service: " + why);
    return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: " + why};
}

KeyStoreStatus SecretServiceStore::remove(std::string const& account) {
    ErrorHolder e;
    gboolean removed = secret_password_clear_sync(mirror_schema(), nullptr, &e.error, "service", kKeyStoreService,
                                                  "account", account.c_str(), nullptr);
    if (removed) return std::nullopt;
    if (!e.error) return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: no entry"};
    std::string why = e.error->message;
    if (is_unavailable(e.error)) {
        warn_unavailable(why);
        return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: not available: " + why};
    }
    return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: could not remove the entry: " + why};
}

KeyStoreRead MirroredKeyStore::read(std::string const& account) {
    auto found = m_primary.read(account);
    if (auto* value = std::get_if<std::string>(&found)) {
        // An entry written while no Secret Service ran gets its mirror now.
        auto mirrored = m_mirror.read(account);
        auto* copy = std::get_if<std::string>(&mirrored);
        if (!copy || *copy != *value) (void)m_mirror.write(account, *value);
        if (copy) sodium_memzero(copy->data(), copy->size());
        return found;
    }
    if (std::get<KeyStoreError>(found).outcome != KeyStoreOutcome::NoEntry) return found;

    auto mirrored = m_mirror.read(account);
    auto* value = std::get_if<std::string>(&mirrored);
    if (!value) return found;
    if (auto failed = m_primary.write(account, *value))
        log::warn(kTarget, "keystore: could not restore the entry into the kernel key store: " + failed->message);
    else
        log::info(kTarget, "keystore: restored the kernel key-store entry \"" + account + "\" from the Secret Service");
    return mirrored;
}

KeyStoreStatus MirroredKeyStore::write(std::string const& account, std::string const& value) {
    if (auto failed = m_primary.write(account, value)) return failed;
    (void)m_mirror.write(account, value);  // the mirror reports its own failures in the log
    return std::nullopt;
}

KeyStoreStatus MirroredKeyStore::remove(std::string const& account) {
    auto removed = m_primary.remove(account);
    if (removed && removed->outcome != KeyStoreOutcome::NoEntry) return removed;
    // A mirror left behind would bring the identity back at the next read.
    auto cleared = m_mirror.remove(account);
    if (cleared && cleared->outcome != KeyStoreOutcome::NoEntry) return cleared;
    return removed;
}

SecretStore& process_key_store() {
    static KernelKeyStore kernel;
    static SecretServiceStore secret_service;
    static MirroredKeyStore store(kernel, secret_service);
    return store;
}

Result<Json> keychain_get(SecretStore& store, std::string const& account) {
    auto found = store.read(account);
    if (auto* value = std::get_if<std::string>(&found)) return Json(std::move(*value));
    auto const& error = std::get<KeyStoreError>(found);
    if (error.outcome == KeyStoreOutcome::NoEntry) return Json(nullptr);
    return make_error(error.message);
}

Result<Json> keychain_set(SecretStore& store, std::string const& account, std::string const& password) {
    if (auto failed = store.write(account, password)) return make_error(failed->message);
    return Json(nullptr);
}

Result<Json> cmd_keychain_get(CommandContext&, std::string const& account) {
    return keychain_get(process_key_store(), account);
}

Result<Json> cmd_keychain_set(CommandContext&, std::string const& account, std::string const& password) {
    return keychain_set(process_key_store(), account, password);
}

}  // namespace lumetta
