#pragma once

#include "json.h"
#include "key_state.h"
#include "keystore.h"
#include "local_db.h"
#include "paths.h"
#include "result.h"

#include <filesystem>
#include <string>

namespace lumetta {

inline constexpr char const* kIdentityMetaFile = "identity-meta.json";

// The data directory joined with "identity-meta.json"; creates the directory (0700) first.
Result<std::filesystem::path> identity_meta_path(EnvReader const& env);

// The file's whole text, or null when it is missing, unreadable or not UTF-8.
Json identity_meta_get(EnvReader const& env);

// Replaces the file atomically with exactly `meta`; it holds session tokens, so it is 0600.
Result<Json> identity_meta_set(EnvReader const& env, std::string const& meta);

// Forgets both loaded keys, then the key-store entry (and with it the identity whose cache may
// open), then the metadata file, then every message cache file. A failing step ends the wipe with
// its error; the steps before it stay done.
Result<Json> identity_wipe(SigningState& signing, EncryptionState& encryption, LocalDbState& local_db,
                           SecretStore& store, EnvReader const& env, std::string const& account);

}  // namespace lumetta
