#pragma once

#include "../lib/json.h"
#include "../lib/result.h"
#include "media_peer.h"
#include "signal_transport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace livekit {
class SignalResponse;
class JoinResponse;
class ParticipantInfo;
}  // namespace livekit

namespace lumetta::voice {

// Time for the session: timers and the clock, so that tests drive them.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(int64_t ms, std::function<void()> task) = 0;
    virtual int64_t now_ms() = 0;
};

struct SessionDeps {
    TransportFactory transport;
    MediaPeerFactory media;
    Scheduler* scheduler = nullptr;
    // Every event for the page, as the tagged object of the bridge ({type: ...}).
    std::function<void(Json)> emit;
};

// One call in a forwarding-unit room: signalling, negotiation of the one peer connection, the
// participants and their tracks, mute, speakers, keep-alive and the reconnect policy. Every
// method, and every handler it gives out, runs on one executor.
class RoomSession {
public:
    explicit RoomSession(SessionDeps deps);
    ~RoomSession();
    RoomSession(RoomSession const&) = delete;
    RoomSession& operator=(RoomSession const&) = delete;

    // Answers once joined with the publisher connection up: {identity, participants}.
    void connect(std::string const& url, std::string const& token, std::function<void(Result<Json>)> done);
    // Idempotent; the unit is told, the media closed.
    void leave();
    // Answers {sid} once the unit has published the microphone track.
    void publish_microphone(std::function<void(Result<Json>)> done);
    Result<void> set_microphone_muted(bool muted);
    // The media peer of the call, or null between calls (devices, statistics).
    MediaPeer* media() { return m_media.get(); }
    // Playback, kept for every later call too: a participant's volume (0..5, 1 by default), and
    // silence for everyone while deafened.
    void set_volume(std::string const& identity, double volume);
    void set_deafened(bool deafened);
    // The local participant's level from the microphone chain's detector; 0 when quiet.
    void set_local_speaking(double level);
    std::string const& identity() const { return m_identity; }
    // "idle", "connecting", "connected", "reconnecting", "disconnected".
    std::string phase_name() const;
    int64_t rtt_ms() const { return m_rtt_ms; }

private:
    enum class Phase { Idle, Connecting, Connected, Reconnecting, Disconnected };
    struct Track {
        std::string source;
        bool muted = false;
    };
    struct Participant {
        std::string identity;
        std::string name;
        std::map<std::string, Track> tracks;  // by track sid
    };

    void open_signal(bool resume);
    void on_signal_open(uint64_t epoch);
    void on_signal_message(uint64_t epoch, std::string const& bytes);
    void on_signal_closed(uint64_t epoch, std::string const& reason);
    void send(std::string bytes);

    void on_join(livekit::JoinResponse const& join);
    void on_update(livekit::ParticipantInfo const& info);
    void on_answer(std::string const& sdp, std::map<std::string, std::string> mid_to_track);
    void on_leave_request(int reason, bool reconnect);
    void apply_section_owners();
    void emit_speakers();

    void make_media();
    void first_offer();
    void apply_microphone();
    void request_offer();
    // `reported`: the connection's own state, else ICE being up is taken as the connection up.
    void on_media_connection(uint64_t epoch, std::string const& state, bool reported);

    void schedule_ping(uint64_t epoch);
    void start_reconnect(bool full);
    void next_attempt();
    void give_up();
    void finish(std::string const& reason, bool by_user);
    void fail_connect(std::string const& message);
    void drop_signal();
    void set_phase(Phase phase, std::optional<std::string> reason = std::nullopt);
    void journal(char const* level, char const* event, Json data = nullptr);
    void emit(Json event);
    Json connect_answer() const;
    int remote_count() const { return static_cast<int>(m_participants.size()); }

    SessionDeps m_deps;
    Phase m_phase = Phase::Idle;
    std::string m_url;
    std::string m_token;
    std::unique_ptr<SignalTransport> m_signal;
    std::unique_ptr<MediaPeer> m_media;
    // Bumped whenever the socket or the media is replaced: stale handlers and timers see a new epoch.
    uint64_t m_epoch = 0;
    uint64_t m_media_epoch = 0;
    std::function<void(Result<Json>)> m_connect_done;
    bool m_joined = false;
    bool m_media_up = false;

    std::string m_sid;
    std::string m_identity;
    std::string m_name;
    std::map<std::string, Participant> m_participants;  // by participant sid
    std::map<std::string, std::string> m_mid_to_track;
    std::map<std::string, double> m_speakers;  // remote sid → level
    std::map<std::string, double> m_volumes;   // by identity
    bool m_deafened = false;
    double m_local_level = 0;

    bool m_offer_in_flight = false;
    bool m_offer_again = false;
    uint32_t m_offer_id = 0;

    std::string m_mic_cid;
    std::string m_mic_sid;
    bool m_mic_muted = false;       // the user's or a moderator's choice
    bool m_mic_live = false;        // publish_microphone() was called for this call
    bool m_mic_sent_muted = true;   // what the unit was last told
    std::string m_mic_refusal;
    bool m_first_offer_pending = false;
    int m_join_audio = 0;
    int m_join_video = 0;

    int m_ping_interval_s = 0;
    int m_ping_timeout_s = 0;
    int64_t m_last_pong_ms = 0;
    int64_t m_rtt_ms = 0;

    int m_attempts = 0;
    bool m_full_rejoin = false;
    int64_t m_connected_at_ms = 0;
};

// The page's name of a track source enum value of the protocol.
std::string source_name(int source);

}  // namespace lumetta::voice
