#pragma once

#include "../journal/journal.h"
#include "../lan_pairing/pairing_session.h"
#include "../lib/key_state.h"
#include "../lib/local_db.h"
#include "../tray/settings.h"
#include "../voice/voice_service.h"

namespace lumetta {

// The host's state: one record per concern, each defined beside the code that owns it and each
// behind its own mutex; no code holds two at once. Built empty at start-up and alive until the
// process ends.
struct HostState {
    SigningState signing;
    EncryptionState encryption;
    LocalDbState local_db;
    lan_pairing::LanPairingState lan_pairing;
    tray::TrayState tray;
    journal::JournalState journal;
    voice::VoiceState voice;
};

}  // namespace lumetta
