#pragma once

#include "secret_bytes.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lumetta {

// The five pieces of host state. Each has its own mutex; no code holds two at once.

struct SigningState {
    std::mutex mutex;
    // libsodium's 64-byte Ed25519 secret key (seed ‖ public key), when one is loaded.
    std::optional<SecretBytes> secret_key;
};

struct EncryptionState {
    std::mutex mutex;
    // The 32-byte X25519 secret key, when one is loaded.
    std::optional<SecretBytes> secret_key;
};

struct LocalDbState {
    std::mutex mutex;
    // Open caches by identity public key; they stay open until exit.
    std::map<std::string, sqlite3*> connections;
    // Prepared statements of each connection by SQL text, most recently used first.
    std::map<sqlite3*, std::vector<std::pair<std::string, sqlite3_stmt*>>> statements;
};

struct LanPairingState {
    std::mutex mutex;
    // The stop flag of the running pairing session.
    std::shared_ptr<std::atomic<bool>> stop;
};

struct TrayState {
    std::mutex mutex;
    bool close_to_tray = false;
    std::atomic<bool> available{false};
};

// Registered empty at start-up in this order and alive until the process ends.
struct HostState {
    SigningState signing;
    EncryptionState encryption;
    LocalDbState local_db;
    LanPairingState lan_pairing;
    TrayState tray;
};

}  // namespace lumetta
