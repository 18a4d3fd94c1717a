#include "identity_meta.h"

#include "atomic_file.h"
#include "encryption.h"
#include "local_db.h"
#include "signing.h"
#include "utf8_check.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace lumetta {

Result<std::filesystem::path> identity_meta_path(EnvReader const& env) {
    auto dir = TRY(data_dir(env));
    TRY(ensure_private_dir(dir));
    return dir / kIdentityMetaFile;
}

Json identity_meta_get(EnvReader const& env) {
    auto path = identity_meta_path(env);
    if (!path) return nullptr;
    // read_file reads a directory as empty text; only a regular file holds metadata.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.value(), ec)) return nullptr;
    auto text = read_file(path.value());
    if (!text || utf8_error(text.value())) return nullptr;
    return Json(std::move(text).value());
}

Result<Json> identity_meta_set(EnvReader const& env, std::string const& meta) {
    auto path = TRY(identity_meta_path(env));
    TRY(write_file_atomic(path, meta, 0600));
    return Json(nullptr);
}

Result<Json> identity_wipe(SigningState& signing, EncryptionState& encryption, LocalDbState& local_db,
                           SecretStore& store, EnvReader const& env, std::string const& account) {
    // One lock at a time: each drop takes and releases its own state's mutex.
    drop_signing_key(signing);
    drop_encryption_key(encryption);

    if (auto failed = store.remove(account); failed && failed->outcome != KeyStoreOutcome::NoEntry)
        return make_error(failed->message);
    // From here on no cache opens for the wiped identity, whatever the page still sends.
    note_stored_identity(local_db, nullptr);

    auto path = TRY(identity_meta_path(env));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return make_error("could not remove " + path.string() + ": " + std::strerror(errno));

    // The decrypted messages of the identity live in its cache file; the next identity starts empty.
    std::lock_guard lock(local_db.mutex);
    TRY(remove_caches(local_db, env));
    return Json(nullptr);
}

}  // namespace lumetta
