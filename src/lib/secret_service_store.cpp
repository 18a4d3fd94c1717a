/*
 * Keeps copies of key-store entries as items in the desktop's default Secret Service collection,
 * using libsecret's blocking calls. Reading, writing and removing each open the service and the
 * collection afresh and keep no handle between calls. Small owning types hold the GLib objects,
 * errors, tables and lists, so an early return releases them. Failures come back as a
 * KeyStoreError with an outcome and a message; an empty status means success.
 */
#include "keystore.h"
#include "log.h"
#include "utf8_check.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <cstring>
#include <memory>

namespace lumetta {

namespace {

constexpr char const* kTarget = "app_lib::keystore";

// Items are stored and looked up by this schema's name and its two string attributes, so changing
// them would leave items already stored unmatched. The schema is built on first use and the
// pointer stays valid afterwards.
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

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// Frees the error a GLib call may have set. The pointer must be null when a call starts, so one
// holder can serve two calls only if the first set no error.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
    std::string message() const { return error ? error->message : "unknown error"; }
};

struct Attributes {
    GHashTable* table;
    explicit Attributes(std::string const& account)
        : table(secret_attributes_build(mirror_schema(), "service", kKeyStoreService, "account", account.c_str(),
                                        nullptr)) {}
    ~Attributes() { g_hash_table_unref(table); }
};

// Owns the list cells and one reference to each item; a null list, as when nothing matched, needs
// no special case.
struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// Where the mirror lives, or why there is none to use.
struct Collection {
    GRef<SecretService> service;
    GRef<SecretCollection> collection;
    std::string unavailable;  // empty when usable
};

// Gives either a usable collection or a reason in `unavailable`, which callers must test before
// they touch the collection. Both calls can share one error holder because the second is reached
// only after the first succeeded.
Collection open_default_collection() {
    Collection result;
    ErrorHolder e;
    result.service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &e.error));
    if (!result.service) {
        result.unavailable = e.message();
        return result;
    }
    result.collection.reset(secret_collection_for_alias_sync(result.service.get(), SECRET_COLLECTION_DEFAULT,
                                                             SECRET_COLLECTION_NONE, nullptr, &e.error));
    // A null collection with no error set means the default alias points to nothing, so that case
    // has its own text.
    if (!result.collection) result.unavailable = e.error ? e.message() : "it has no default collection";
    return result;
}

// The matching items of the collection, locked ones included, with the secrets of unlocked ones.
Result<ItemList*> search(SecretCollection* collection, std::string const& account, ItemList& out) {
    ErrorHolder e;
    Attributes attributes(account);
    // Without SECRET_SEARCH_ALL at most one match would come back. The list is stored in the
    // caller's ItemList, which must outlive any use of the items.
    out.items = secret_collection_search_sync(
        collection, mirror_schema(), attributes.table,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &e.error);
    if (e.error) return make_error("Secret Service: search failed: " + e.message());
    return &out;
}

}  // namespace

// The exchange returns the old value, so a single caller logs even when threads race. Reading and
// writing pass the same flags, so a warning from one silences the other.
void SecretServiceStore::warn_once(std::atomic<bool>& flag, std::string const& message) {
    if (!flag.exchange(true)) log::warn(kTarget, message);
}

// Returns the text of the first unlocked item that has a secret. Given a locked item, one without
// a secret and one with text, it skips two and returns the third. An unusable value ends the
// search with Failure, even if more items match.
KeyStoreRead SecretServiceStore::read(std::string const& account) {
    auto opened = open_default_collection();
    if (!opened.unavailable.empty()) {
        warn_once(m_warned_unavailable, "keystore: no Secret Service is available (" + opened.unavailable +
                                            "); the identity is kept only in the kernel key store, which "
                                            "forgets it at reboot");
        // Reading treats a missing service as NoEntry, whereas writing and removing report
        // Failure.
        return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: not available: " + opened.unavailable};
    }
    ItemList found;
    if (auto searched = search(opened.collection.get(), account, found); searched.is_error()) {
        log::warn(kTarget, "keystore: " + searched.error());
        return KeyStoreError{KeyStoreOutcome::Failure, searched.error()};
    }
    bool locked = false;
    for (GList* it = found.items; it; it = it->next) {
        auto* item = static_cast<SecretItem*>(it->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        SecretValue* value = secret_item_get_secret(item);
        if (!value) continue;
        gsize size = 0;
        char const* bytes = secret_value_get(value, &size);
        // The bytes belong to the SecretValue, so they are copied before it is released.
        std::string text(bytes ? bytes : "", bytes ? size : 0);
        secret_value_unref(value);
        if (text.empty() || utf8_error(text)) {
            // The rejected text may still be secret material, so it is zeroed before the string is
            // freed.
            sodium_memzero(text.data(), text.size());
            log::warn(kTarget, "keystore: the Secret Service entry is not usable text; ignoring it");
            return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: the stored value is not usable text"};
        }
        return text;
    }
    // Reached when no item gave a value. The outcome is NoEntry even if a locked item matched, so
    // only the log tells the two cases apart.
    if (locked)
        warn_once(m_warned_locked,
                  "keystore: the desktop keyring is locked; the key-store entry cannot be restored from it");
    return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: no entry"};
}

KeyStoreStatus SecretServiceStore::write(std::string const& account, std::string const& value) {
    auto opened = open_default_collection();
    if (!opened.unavailable.empty()) {
        warn_once(m_warned_unavailable, "keystore: no Secret Service is available (" + opened.unavailable +
                                            "); the identity is kept only in the kernel key store, which "
                                            "forgets it at reboot");
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: not available: " + opened.unavailable};
    }
    // Tested before the item is created, since a locked collection would have to be unlocked to
    // take it.
    if (secret_collection_get_locked(opened.collection.get())) {
        warn_once(m_warned_locked, "keystore: the desktop keyring is locked; the key-store entry is not mirrored");
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: the default collection is locked"};
    }
    ErrorHolder e;
    Attributes attributes(account);
    std::string const label = "Lumetta key store (" + account + ")";
    SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    // SECRET_ITEM_CREATE_REPLACE overwrites an item with the same attributes, so writing an
    // account twice leaves one item rather than two.
    GRef<SecretItem> item(secret_item_create_sync(opened.collection.get(), mirror_schema(), attributes.table,
                                                  label.c_str(), secret, SECRET_ITEM_CREATE_REPLACE, nullptr,
                                                  &e.error));
    secret_value_unref(secret);
    if (!item) {
        log::warn(kTarget, "keystore: could not mirror the entry in the Secret Service: " + e.message());
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: " + e.message()};
    }
    return std::nullopt;
}

KeyStoreStatus SecretServiceStore::remove(std::string const& account) {
    auto opened = open_default_collection();
    // Unreachable is not "no entry": a copy written while it ran may still be there.
    if (!opened.unavailable.empty())
        return KeyStoreError{KeyStoreOutcome::Failure, "Secret Service: not available: " + opened.unavailable};
    ItemList found;
    if (auto searched = search(opened.collection.get(), account, found); searched.is_error())
        return KeyStoreError{KeyStoreOutcome::Failure, searched.error()};
    if (!found.items) return KeyStoreError{KeyStoreOutcome::NoEntry, "Secret Service: no entry"};
    // Stops at the first locked item or failed deletion, and earlier deletions stand. With three
    // matches of which the second is locked, the first is gone, the third is untouched and the
    // result is Failure.
    for (GList* it = found.items; it; it = it->next) {
        auto* item = static_cast<SecretItem*>(it->data);
        // Deleting from a locked collection could ask for the password: leave that to the user.
        if (secret_item_get_locked(item))
            return KeyStoreError{KeyStoreOutcome::Failure,
                                 "Secret Service: the desktop keyring is locked; unlock it to remove the entry"};
        ErrorHolder e;
        if (!secret_item_delete_sync(item, nullptr, &e.error))
            return KeyStoreError{KeyStoreOutcome::Failure,
                                 "Secret Service: could not remove the entry: " + e.message()};
    }
    return std::nullopt;
}

}  // namespace lumetta
