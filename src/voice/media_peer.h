#pragma once

#include "../lib/json.h"
#include "../lib/result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lumetta::voice {

// The one peer connection of a call (the client offers every time; the unit answers and sends
// other participants' tracks on the receive-only sections the client offered). Calls come from the
// session's executor; the events are posted back to it by whoever makes the peer.
class MediaPeer {
public:
    struct Events {
        // A local ICE candidate as the page's candidate JSON ({candidate, sdpMid, sdpMLineIndex}).
        std::function<void(std::string candidate_json)> local_candidate;
        // WebRTC's names: "new", "checking", "connected", "completed", "failed", "disconnected", "closed".
        std::function<void(std::string state)> ice_state;
        // "new", "connecting", "connected", "disconnected", "failed", "closed".
        std::function<void(std::string state)> connection_state;
        // The media layer failed on its own (a device vanished, an element errored).
        std::function<void(std::string message)> error;
        // The local participant's speaking level from the microphone chain, 0 once quiet; sent on changes.
        std::function<void(double level)> local_speaking;
    };

    virtual ~MediaPeer() = default;

    // An offer over every section so far; the text to send to the unit.
    virtual void create_offer(std::function<void(Result<std::string>)> done) = 0;
    virtual Result<void> set_answer(std::string const& sdp) = 0;
    virtual void add_remote_candidate(std::string const& candidate, std::string const& mid, int mline_index) = 0;
    // More receive-only sections for the unit to send others' tracks on. A section is only ever
    // offered when the unit has a track for it: a section answered idle cannot carry one later.
    virtual void add_receive_sections(int audio, int video) = 0;
    // A section that stays idle, so that a first offer with nothing to receive has something to carry ICE.
    virtual void add_idle_section() = 0;
    // Which participant each receiving section carries (from the unit's answer), for volumes.
    virtual void set_section_owners(std::map<std::string, std::string> mid_to_identity) = 0;
    // A send section carrying the microphone under the given track id; the next offer has it.
    virtual Result<void> add_microphone(std::string const& track_id) = 0;
    virtual void set_microphone_muted(bool muted) = 0;
    // Playback: a participant's volume (0..5, 1 by default) and silence for everything.
    virtual void set_volume(std::string const& identity, double volume) = 0;
    virtual void set_deafened(bool deafened) = 0;
    // Moves the running call to other devices (a sound-server source and sink; null = the default):
    // capture restarts on the new input, playback on the new output, and the call goes on.
    virtual Result<void> set_route(std::optional<std::string> const& input, std::optional<std::string> const& output) = 0;
    // {rttMs, jitterMs, packetsLost, packetsReceived, bytesSent, bytesReceived, inputLevelDb, chain}.
    virtual void stats(std::function<void(Json)> done) = 0;
    virtual void close() = 0;
};

using MediaPeerFactory = std::function<std::unique_ptr<MediaPeer>(MediaPeer::Events events)>;

}  // namespace lumetta::voice
