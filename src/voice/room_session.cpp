/*
 * Runs one voice call from join to end over two connections, a signalling transport and a media
 * peer, and reports its progress as JSON events. connect() opens signalling, on_join() takes the
 * roster, builds the peer and asks to publish a muted microphone, the reply releases the first
 * offer, and the call counts as connected once media is up. Two counters, m_epoch for signalling
 * and m_media_epoch for media, are captured by callbacks and raised when a connection is replaced,
 * so a late callback sees a mismatch and returns. A lost connection goes through start_reconnect()
 * and next_attempt(), and a call ends through finish() or, before it is up, fail_connect().
 * Nothing here takes a lock, so calls and callbacks must not overlap.
 */
#include "room_session.h"

#include "../lib/base64.h"
#include "../lib/untrusted_json.h"
#include "reconnect_policy.h"
#include "signal_url.h"

#include <room_protocol.pb.h>

#include <algorithm>
#include <random>
#include <vector>

namespace lumetta::voice {

namespace {

constexpr int kProtocolVersion = 16;
// Covers the whole of connect(), from opening the signalling to media being up, not the join reply
// alone.
constexpr int64_t kJoinTimeoutMs = 15000;
// Counted from the opening of a reconnect attempt, after its delay has passed.
constexpr int64_t kAttemptTimeoutMs = 10000;

// Appends 12 base-36 characters to the prefix, so "TR_" gives an id of 15. The generator is seeded
// once per thread and then kept, which lets successive calls continue one sequence.
std::string random_id(char const* prefix) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static char const digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out = prefix;
    for (int i = 0; i < 12; ++i) out += digits[rng() % 36];
    return out;
}

std::string quality_name(int quality) {
    switch (quality) {
        case livekit::EXCELLENT:
            return "excellent";
        case livekit::GOOD:
            return "good";
        case livekit::POOR:
            return "poor";
        case livekit::LOST:
            return "lost";
        default:
            return "unknown";
    }
}

// Gives the enumerator's own spelling, the same form as the "CLIENT_INITIATED" that leave()
// passes. The check comes first because a newer server can send a number this build has no name
// for.
std::string reason_name(int reason) {
    if (!livekit::DisconnectReason_IsValid(reason)) return "unknown";
    return livekit::DisconnectReason_Name(static_cast<livekit::DisconnectReason>(reason));
}

livekit::SignalRequest request() { return livekit::SignalRequest{}; }

// The result is binary protobuf held in a string and may contain zero bytes, so its length must
// travel with it.
std::string bytes_of(livekit::SignalRequest const& r) {
    std::string out;
    r.SerializeToString(&out);
    return out;
}

}  // namespace

// These strings are more than labels: on_join() compares them to count audio and video sections,
// and the events carry them as the track's source. A changed spelling has to be changed there too.
std::string source_name(int source) {
    switch (source) {
        case livekit::TrackSource::MICROPHONE:
            return "microphone";
        case livekit::TrackSource::CAMERA:
            return "camera";
        case livekit::TrackSource::SCREEN_SHARE:
            return "screen_share";
        case livekit::TrackSource::SCREEN_SHARE_AUDIO:
            return "screen_share_audio";
        default:
            return "unknown";
    }
}

RoomSession::RoomSession(SessionDeps deps) : m_deps(std::move(deps)) {}

// The epoch goes up before the close, so a closed handler that runs from inside close() fails its
// check and does not begin a reconnect on an object being destroyed.
RoomSession::~RoomSession() {
    ++m_epoch;
    if (m_signal) m_signal->close();
    if (m_media) m_media->close();
}

std::string RoomSession::phase_name() const {
    switch (m_phase) {
        case Phase::Idle:
            return "idle";
        case Phase::Connecting:
            return "connecting";
        case Phase::Connected:
            return "connected";
        case Phase::Reconnecting:
            return "reconnecting";
        case Phase::Disconnected:
            return "disconnected";
    }
    return "idle";
}

void RoomSession::emit(Json event) {
    if (m_deps.emit) m_deps.emit(std::move(event));
}

// Journal lines travel through the same emit channel as call events and are told apart by their
// type. Null data leaves the field out altogether.
void RoomSession::journal(char const* level, char const* event, Json data) {
    Json line{{"type", "journal"}, {"level", level}, {"event", event}};
    if (!data.is_null()) line["data"] = std::move(data);
    emit(std::move(line));
}

// Setting the phase already held does nothing, so a repeated report raises no second state event.
// A change to Idle is stored without an event. The phase is stored before emitting, so a listener
// that looks back sees the new one.
void RoomSession::set_phase(Phase phase, std::optional<std::string> reason) {
    if (phase == m_phase) return;
    m_phase = phase;
    std::string name = phase_name();
    if (phase == Phase::Idle) return;
    Json event{{"type", "state"}, {"state", name}};
    if (reason) event["reason"] = *reason;
    emit(std::move(event));
}

// ---- connecting ---------------------------------------------------------------------------------

void RoomSession::connect(std::string const& url, std::string const& token, std::function<void(Result<Json>)> done) {
    // Idle and Disconnected pass, so one session object can carry several calls in turn. A refusal
    // here or for the address is answered through done alone, leaving phase and members as they
    // were.
    if (m_phase == Phase::Connecting || m_phase == Phase::Connected || m_phase == Phase::Reconnecting) {
        done(make_error("a call is already connected or connecting"));
        return;
    }
    auto address = signal_address(url);
    if (address.is_error()) {
        done(address.release_error());
        return;
    }
    // What is left of an earlier call is cleared before the phase changes. m_mic_sent_muted starts
    // true because on_join() announces the microphone as muted, so the first unmute counts as a
    // difference and is sent.
    m_url = url;
    m_token = token;
    m_connect_done = std::move(done);
    m_joined = false;
    m_media_up = false;
    m_participants.clear();
    m_speakers.clear();
    m_mid_to_track.clear();
    m_mic_cid.clear();
    m_mic_sid.clear();
    m_mic_live = false;
    m_mic_muted = false;
    m_mic_sent_muted = true;
    m_mic_refusal.clear();
    m_attempts = 0;
    set_phase(Phase::Connecting);
    journal("info", "room.state", {{"state", "connecting"}});
    open_signal(false);
    // Read after open_signal(), which raises the epoch; a value taken earlier would make the
    // timeout below stale from the start.
    uint64_t const epoch = m_epoch;
    m_deps.scheduler->after(kJoinTimeoutMs, [this, epoch] {
        if (epoch != m_epoch || m_phase != Phase::Connecting) return;
        // m_joined tells which half stalled: with a join reply in hand, only media can still be
        // missing.
        fail_connect(m_joined ? "the call's media connection did not come up" : "the forwarding unit did not answer the join");
    });
}

void RoomSession::open_signal(bool resume) {
    // Closes the previous transport and raises the epoch first, so that the handlers below capture
    // the number belonging to the new connection.
    drop_signal();
    uint64_t const epoch = m_epoch;
    livekit::JoinRequest join;
    auto* client = join.mutable_client_info();
    client->set_sdk(livekit::ClientInfo::CPP);
    client->set_protocol(kProtocolVersion);
    client->set_version(LUMETTA_VERSION);
    join.mutable_connection_settings()->set_auto_subscribe(true);
    // A resume names the participant sid from the last join so that the old session can continue.
    // Without these fields the request is a fresh join, which on_join() answers with a new media
    // peer.
    if (resume) {
        join.set_reconnect(true);
        join.set_participant_sid(m_sid);
        join.set_reconnect_reason(livekit::RR_SIGNAL_DISCONNECTED);
    }
    // The join request is serialised twice, once into the wrapper's bytes field and once as the
    // wrapper itself, and then base64url-encoded because it travels in the query string. The token
    // is escaped for the same reason.
    livekit::WrappedJoinRequest wrapped;
    join.SerializeToString(wrapped.mutable_join_request());
    std::string bytes;
    wrapped.SerializeToString(&bytes);
    std::string const query = "?access_token=" + query_escape(m_token) + "&join_request=" +
                              base64url_encode_unpadded(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
    m_signal = m_deps.transport();
    SignalTransport::Handlers handlers;
    handlers.opened = [this, epoch] { on_signal_open(epoch); };
    handlers.message = [this, epoch](std::string b) { on_signal_message(epoch, b); };
    handlers.closed = [this, epoch](std::string reason) { on_signal_closed(epoch, reason); };
    m_signal->open(m_url, query, std::move(handlers));
}

// The epoch is raised before close(), so the closing is not taken for a lost connection by
// on_signal_closed(). It also retires the timers that captured the old epoch: join timeout,
// attempt timeout and ping.
void RoomSession::drop_signal() {
    ++m_epoch;
    if (m_signal) m_signal->close();
    m_signal.reset();
}

// Without a signalling connection the bytes are dropped, not queued for the next one.
void RoomSession::send(std::string bytes) {
    if (m_signal) m_signal->send(std::move(bytes));
}

void RoomSession::on_signal_open(uint64_t epoch) {
    if (epoch != m_epoch) return;
    // Starts the silence count at the opening, so the first ping check does not measure from a
    // time left by an earlier connection.
    m_last_pong_ms = m_deps.scheduler->now_ms();
}

void RoomSession::on_signal_closed(uint64_t epoch, std::string const& reason) {
    if (epoch != m_epoch) return;
    // The transport has closed by itself, so it is released without close(). The new epoch stops
    // its timers, which would otherwise act on a connection already dealt with here.
    m_signal.reset();
    ++m_epoch;
    switch (m_phase) {
        case Phase::Connecting:
            if (reason == "HTTP 401")
                fail_connect("the forwarding unit refused the room token");
            else
                fail_connect("could not establish signal connection: " + reason);
            return;
        case Phase::Connected:
            start_reconnect(false);
            return;
        case Phase::Reconnecting:
            // A connection that closes during a reconnect uses up its attempt at once instead of
            // waiting for the attempt timeout.
            next_attempt();
            return;
        default:
            return;
    }
}

// The callback is moved out first and called last, when everything is torn down and the phase is
// Disconnected, so it may call connect() again. Clearing the member matters because a moved-from
// std::function has no specified state.
void RoomSession::fail_connect(std::string const& message) {
    auto done = std::move(m_connect_done);
    m_connect_done = nullptr;
    drop_signal();
    if (m_media) m_media->close();
    m_media.reset();
    ++m_media_epoch;
    m_phase = Phase::Disconnected;
    emit({{"type", "state"}, {"state", "disconnected"}, {"reason", message}});
    if (done) done(make_error(message));
}

// ---- incoming signalling ------------------------------------------------------------------------

void RoomSession::on_signal_message(uint64_t epoch, std::string const& bytes) {
    if (epoch != m_epoch) return;
    livekit::SignalResponse response;
    if (!response.ParseFromString(bytes)) {
        journal("warn", "room.signal_unreadable", {{"bytes", bytes.size()}});
        return;
    }
    // Whatever can be parsed counts as a sign of life, not just a pong, so busy signalling keeps
    // the connection up. An unreadable message returns above and does not count.
    m_last_pong_ms = m_deps.scheduler->now_ms();
    using R = livekit::SignalResponse;
    switch (response.message_case()) {
        case R::kJoin:
            on_join(response.join());
            break;
        case R::kAnswer: {
            std::map<std::string, std::string> mids(response.answer().mid_to_track_id().begin(),
                                                    response.answer().mid_to_track_id().end());
            on_answer(response.answer().sdp(), std::move(mids));
            break;
        }
        case R::kOffer:
            // A second connection's offer: this client publishes and receives on one.
            journal("warn", "room.unexpected_offer");
            break;
        case R::kTrickle: {
            if (!m_media) break;
            // The candidate arrives as JSON text inside the protobuf message. Text that does not
            // parse to an object is skipped, a missing or non-string sdpMid becomes "", a missing
            // or non-integer index becomes 0, and an empty candidate is not passed on.
            auto init = parse_untrusted_json(response.trickle().candidateinit());
            if (init.is_error() || !init.value().is_object()) break;
            Json const& c = init.value();
            std::string candidate = c.value("candidate", "");
            std::string mid = c.contains("sdpMid") && c["sdpMid"].is_string() ? c["sdpMid"].get<std::string>() : "";
            int index = c.contains("sdpMLineIndex") && c["sdpMLineIndex"].is_number_integer() ? c["sdpMLineIndex"].get<int>() : 0;
            if (!candidate.empty()) m_media->add_remote_candidate(candidate, mid, index);
            break;
        }
        case R::kUpdate:
            for (auto const& info : response.update().participants()) on_update(info);
            // Done once after the whole batch, since the owners are worked out from the complete
            // roster.
            apply_section_owners();
            break;
        case R::kTrackPublished: {
            auto const& published = response.track_published();
            // Matches the reply to the request made in on_join() by its client id. A filled
            // m_mic_sid means the track is already added, so a repeated reply does not add a
            // second microphone.
            if (published.cid() != m_mic_cid || !m_mic_sid.empty() || !m_media) break;
            // The microphone is added before first_offer() so that its section precedes the
            // receive sections. If adding fails, the error is reported and the offer still goes
            // out, which lets the others be heard.
            if (auto added = m_media->add_microphone(m_mic_cid); added.is_error()) {
                emit({{"type", "error"}, {"message", added.error()}});
                first_offer();
                break;
            }
            m_mic_sid = published.track().sid();
            m_media->set_microphone_muted(true);
            m_mic_sent_muted = true;
            journal("info", "room.local_track_published", {{"source", "microphone"}, {"kind", "audio"}});
            first_offer();
            // m_mic_live outlasts a full rejoin, so a microphone that was in use goes live again
            // here without another publish_microphone().
            if (m_mic_live) apply_microphone();
            break;
        }
        case R::kTrackUnpublished:
            if (response.track_unpublished().track_sid() == m_mic_sid)
                journal("info", "room.local_track_unpublished", {{"source", "microphone"}, {"kind", "audio"}});
            break;
        case R::kLeave:
            on_leave_request(response.leave().reason(),
                             response.leave().action() == livekit::LeaveRequest::RECONNECT);
            break;
        case R::kMute: {
            auto const& mute = response.mute();
            if (mute.sid() != m_mic_sid || m_mic_sid.empty()) break;
            m_mic_muted = mute.muted();
            // Records what the unit now holds, so that apply_microphone() does not send the same
            // state back. The media below stays muted until publishing, even when the unit says
            // unmuted.
            m_mic_sent_muted = mute.muted();
            if (m_media) m_media->set_microphone_muted(m_mic_muted || !m_mic_live);
            emit({{"type", "mute"}, {"identity", m_identity}, {"sid", m_mic_sid}, {"source", "microphone"}, {"muted", m_mic_muted}});
            break;
        }
        case R::kSpeakersChanged:
            // The message carries changes, not the full list: a speaker it does not mention keeps
            // the level stored before.
            for (auto const& speaker : response.speakers_changed().speakers()) {
                if (speaker.sid() == m_sid) continue;  // our own comes from the chain's detector
                if (speaker.active())
                    m_speakers[speaker.sid()] = speaker.level();
                else
                    m_speakers.erase(speaker.sid());
            }
            emit_speakers();
            break;
        case R::kConnectionQuality:
            for (auto const& update : response.connection_quality().updates()) {
                std::string quality = quality_name(update.quality());
                bool const self = update.participant_sid() == m_sid;
                journal(quality == "poor" || quality == "lost" ? "warn" : "info", "room.quality",
                        {{"who", self ? "self" : "remote"}, {"quality", quality}});
                if (self) emit({{"type", "quality"}, {"quality", quality}});
            }
            break;
        case R::kRefreshToken:
            // Used by the next open_signal(), so a reconnect late in a long call presents the
            // newest token.
            m_token = response.refresh_token();
            break;
        case R::kPongResp:
            // The timestamp is the one schedule_ping() put into ping_req, echoed back: sent at
            // 5000 and answered at 5040 gives 40 ms. A negative difference is raised to 0. The
            // value goes out with the next ping_req.
            m_rtt_ms = std::max<int64_t>(0, m_deps.scheduler->now_ms() - response.pong_resp().last_ping_timestamp());
            break;
        case R::kReconnect:
            if (m_phase != Phase::Reconnecting) break;
            // The resume was accepted, so the existing media peer is kept and nothing is
            // renegotiated. Pings have to be started again because the old chain ended with its
            // epoch.
            m_attempts = 0;
            set_phase(Phase::Connected);
            journal("info", "room.state", {{"state", "connected"}});
            journal("info", "room.reconnected");
            schedule_ping(m_epoch);
            break;
        case R::kMediaSectionsRequirement:
            if (!m_media) break;
            m_media->add_receive_sections(static_cast<int>(response.media_sections_requirement().num_audios()),
                                          static_cast<int>(response.media_sections_requirement().num_videos()));
            request_offer();
            break;
        case R::kRequestResponse: {
            auto const& answer = response.request_response();
            // With no microphone sid yet, a refusal is taken as the answer to the add-track
            // request. Once the microphone is published, refusals are ignored here.
            if (answer.reason() == livekit::RequestResponse::OK || !m_mic_sid.empty()) break;
            // The microphone was refused (a listener's token): the call goes on without it.
            m_mic_refusal = answer.message().empty() ? "the forwarding unit refused the microphone" : answer.message();
            // An empty id makes a late track_published for the refused microphone fail its match.
            // The refusal text is kept for publish_microphone() to return.
            m_mic_cid.clear();
            first_offer();
            break;
        }
        default:
            break;
    }
}

void RoomSession::on_join(livekit::JoinResponse const& join) {
    // Taken and cleared at once: from here on the flag no longer holds back on_media_connection(),
    // which can then finish the reconnect when the new peer is up.
    bool const rejoin = m_full_rejoin;
    m_full_rejoin = false;
    m_joined = true;
    m_sid = join.participant().sid();
    m_identity = join.participant().identity();
    m_name = join.participant().name();
    m_ping_interval_s = join.ping_interval();
    m_ping_timeout_s = join.ping_timeout();
    std::map<std::string, Participant> previous = std::move(m_participants);
    m_participants.clear();
    m_speakers.clear();
    m_mid_to_track.clear();
    for (auto const& info : join.other_participants()) {
        if (info.state() == livekit::ParticipantInfo::DISCONNECTED) continue;
        Participant p{info.identity(), info.name(), {}};
        for (auto const& t : info.tracks()) p.tracks[t.sid()] = Track{source_name(t.source()), t.muted()};
        m_participants[info.sid()] = std::move(p);
    }
    if (rejoin) {
        // Whoever is gone or new since the old session is told as a leave or a join.
        // Plain loops, not structured bindings: lambdas may not capture those under clang 14.
        auto held = [](auto const& map, std::string const& identity) {
            return std::any_of(map.begin(), map.end(), [&](auto const& e) { return e.second.identity == identity; });
        };
        for (auto const& entry : previous)
            if (!held(m_participants, entry.second.identity))
                emit({{"type", "participant_left"}, {"identity", entry.second.identity}});
        for (auto const& entry : m_participants)
            if (!held(previous, entry.second.identity))
                emit({{"type", "participant_joined"}, {"identity", entry.second.identity}, {"name", entry.second.name}});
    }
    // Built before the add-track request goes out, because the handling of its reply needs a peer
    // to add the microphone to.
    make_media();
    // Counts the tracks already in the room for first_offer(). One participant with microphone and
    // camera and another with a microphone give 2 audio and 1 video, and that many receive
    // sections.
    m_join_audio = 0;
    m_join_video = 0;
    for (auto const& [sid, p] : m_participants)
        for (auto const& [tsid, t] : p.tracks)
            (t.source == "microphone" || t.source == "screen_share_audio" ? m_join_audio : m_join_video) += 1;
    schedule_ping(m_epoch);
    // The microphone's section comes first and muted: the one connection then always has an active
    // section (a connection of idle sections never completes its handshake), and a section is only
    // offered for a track the unit has. publish_microphone() makes it live.
    m_mic_cid = random_id("TR_");
    m_mic_sid.clear();
    // Holds the offer back until the microphone is published, fails to be added or is refused;
    // each of those paths calls first_offer().
    m_first_offer_pending = true;
    auto add = request();
    auto* track = add.mutable_add_track();
    track->set_cid(m_mic_cid);
    track->set_name("microphone");
    track->set_type(livekit::AUDIO);
    track->set_source(livekit::TrackSource::MICROPHONE);
    track->set_muted(true);
    track->set_disable_dtx(false);
    send(bytes_of(add));
}

void RoomSession::first_offer() {
    // The flag lets one first offer through per join, whichever reply comes first.
    if (!m_first_offer_pending || !m_media) return;
    m_first_offer_pending = false;
    // An offer needs at least one section. With neither remote tracks nor a microphone, an idle
    // one is added; with a microphone alone, nothing more is needed.
    if (m_join_audio + m_join_video == 0 && m_mic_sid.empty())
        m_media->add_idle_section();
    else if (m_join_audio + m_join_video > 0)
        m_media->add_receive_sections(m_join_audio, m_join_video);
    request_offer();
}

void RoomSession::on_update(livekit::ParticipantInfo const& info) {
    if (info.sid() == m_sid) return;
    auto it = m_participants.find(info.sid());
    if (info.state() == livekit::ParticipantInfo::DISCONNECTED) {
        if (it == m_participants.end()) return;
        // Copied before the erase, which destroys the string it comes from, because the event
        // below still needs it.
        std::string identity = it->second.identity;
        m_participants.erase(it);
        m_speakers.erase(info.sid());
        journal("info", "room.participants", {{"n", remote_count() + 1}});
        emit({{"type", "participant_left"}, {"identity", identity}});
        emit_speakers();
        return;
    }
    if (it == m_participants.end()) {
        // The same identity under a new session replaces the old one without a leave and join.
        for (auto old = m_participants.begin(); old != m_participants.end(); ++old) {
            if (old->second.identity != info.identity()) continue;
            for (auto const& [tsid, t] : old->second.tracks)
                emit({{"type", "track_unpublished"}, {"identity", info.identity()}, {"sid", tsid}, {"source", t.source}});
            // The erase invalidates the loop's iterator, so the loop must end right after it.
            m_participants.erase(old);
            break;
        }
        it = m_participants.emplace(info.sid(), Participant{info.identity(), info.name(), {}}).first;
        journal("info", "room.participants", {{"n", remote_count() + 1}});
        emit({{"type", "participant_joined"}, {"identity", info.identity()}, {"name", info.name()}});
    }
    Participant& p = it->second;
    // The update lists the participant's complete set of tracks, so changes are found by
    // comparison. With A and B known and B and C listed, C is published, B is checked for a
    // changed mute, and A, absent from this set, is unpublished below.
    std::set<std::string> present;
    for (auto const& t : info.tracks()) {
        present.insert(t.sid());
        std::string source = source_name(t.source());
        auto known = p.tracks.find(t.sid());
        if (known == p.tracks.end()) {
            p.tracks[t.sid()] = Track{source, t.muted()};
            emit({{"type", "track_published"}, {"identity", p.identity}, {"sid", t.sid()}, {"source", source}});
            // track_published has no muted field, so a track that starts muted needs this second
            // event.
            if (t.muted()) emit({{"type", "mute"}, {"identity", p.identity}, {"sid", t.sid()}, {"source", source}, {"muted", true}});
        } else if (known->second.muted != t.muted()) {
            known->second.muted = t.muted();
            emit({{"type", "mute"}, {"identity", p.identity}, {"sid", t.sid()}, {"source", source}, {"muted", t.muted()}});
        }
    }
    for (auto t = p.tracks.begin(); t != p.tracks.end();) {
        if (present.count(t->first)) {
            ++t;
            continue;
        }
        emit({{"type", "track_unpublished"}, {"identity", p.identity}, {"sid", t->first}, {"source", t->second.source}});
        // erase() returns the next element, which is why the loop header does not advance the
        // iterator.
        t = p.tracks.erase(t);
    }
}

// Sends the whole list, loudest first, so a listener replaces what it had. A level whose sid is
// not in the roster is left out, and the local speaker is added from m_local_level when it is
// above 0.
void RoomSession::emit_speakers() {
    std::vector<std::pair<std::string, double>> speakers;
    for (auto const& [sid, level] : m_speakers) {
        auto it = m_participants.find(sid);
        if (it != m_participants.end()) speakers.emplace_back(it->second.identity, level);
    }
    if (m_local_level > 0 && !m_identity.empty()) speakers.emplace_back(m_identity, m_local_level);
    std::sort(speakers.begin(), speakers.end(), [](auto const& a, auto const& b) { return a.second > b.second; });
    Json list = Json::array();
    for (auto const& [identity, level] : speakers) list.push_back({{"identity", identity}, {"level", level}});
    emit({{"type", "speaking"}, {"speakers", std::move(list)}});
}

void RoomSession::set_local_speaking(double level) {
    // An event is raised when speech starts or stops, not for a change of level: 0.2 to 0.5 is
    // just stored, 0.5 to 0 is announced. The stored level goes out with the next list.
    if ((level > 0) == (m_local_level > 0)) {
        m_local_level = level;
        return;
    }
    m_local_level = level;
    if (m_phase == Phase::Connected) emit_speakers();
}

void RoomSession::on_leave_request(int reason, bool reconnect) {
    if (m_phase == Phase::Disconnected || m_phase == Phase::Idle) return;
    // A reconnect request during the first join is not followed. It falls through to finish(),
    // which fails the connect and so answers its waiting callback.
    if (reconnect && m_phase != Phase::Connecting) {
        drop_signal();
        start_reconnect(true);
        return;
    }
    finish(reason_name(reason), false);
}

// ---- negotiation --------------------------------------------------------------------------------

void RoomSession::make_media() {
    if (m_media) m_media->close();
    // Raising the counter cuts off the previous peer: its late candidates, states and offers no
    // longer match and are ignored.
    uint64_t const epoch = ++m_media_epoch;
    m_media_up = false;
    // An offer of the old connection is never answered now.
    m_offer_in_flight = false;
    m_offer_again = false;
    MediaPeer::Events events;
    events.local_candidate = [this, epoch](std::string candidate) {
        if (epoch != m_media_epoch) return;
        auto trickle = request();
        trickle.mutable_trickle()->set_candidateinit(candidate);
        trickle.mutable_trickle()->set_target(livekit::PUBLISHER);
        send(bytes_of(trickle));
    };
    events.ice_state = [this, epoch](std::string state) {
        if (epoch != m_media_epoch) return;
        journal(state == "failed" || state == "disconnected" ? "warn" : "info", "rtc.ice_state",
                {{"pc", "publisher"}, {"state", state}});
        // The connection is up for the join once ICE is: a connection whose every section is idle
        // finishes its DTLS handshake only when a section becomes active (the microphone, a voice).
        if ((state == "connected" || state == "completed") && m_phase == Phase::Connecting) on_media_connection(epoch, "connected", false);
    };
    events.connection_state = [this, epoch](std::string state) { on_media_connection(epoch, state, true); };
    events.error = [this, epoch](std::string message) {
        if (epoch != m_media_epoch) return;
        // Failed media carries nothing any more: a call that went on would only look connected.
        journal("warn", "room.media_devices_error", {{"message", message}});
        emit({{"type", "error"}, {"message", message}});
        if (m_phase == Phase::Connecting)
            fail_connect(message);
        else
            finish(message, false);
    };
    m_media = m_deps.media(std::move(events));
    // A new peer knows nothing of the user's choices, so volumes and deafening are applied again
    // after each rebuild.
    for (auto const& [identity, volume] : m_volumes) m_media->set_volume(identity, volume);
    m_media->set_deafened(m_deafened);
}

void RoomSession::set_volume(std::string const& identity, double volume) {
    // The map holds just the volumes that differ from 1.0. The current peer is still told of 1.0
    // below, as it may be playing at another volume.
    if (volume == 1.0)
        m_volumes.erase(identity);
    else
        m_volumes[identity] = volume;
    if (m_media) m_media->set_volume(identity, volume);
}

void RoomSession::set_deafened(bool deafened) {
    m_deafened = deafened;
    if (m_media) m_media->set_deafened(deafened);
}

void RoomSession::request_offer() {
    if (!m_media) return;
    // One offer is outstanding at a time. Requests made meanwhile merge into one flag, so three of
    // them lead to a single further offer, sent by on_answer().
    if (m_offer_in_flight) {
        m_offer_again = true;
        return;
    }
    m_offer_in_flight = true;
    m_offer_again = false;
    uint64_t const epoch = m_media_epoch;
    m_media->create_offer([this, epoch](Result<std::string> offer) {
        if (epoch != m_media_epoch) return;
        if (offer.is_error()) {
            m_offer_in_flight = false;
            emit({{"type", "error"}, {"message", "cannot make an offer: " + offer.error()}});
            if (m_phase == Phase::Connecting) fail_connect("cannot make an offer: " + offer.error());
            return;
        }
        auto r = request();
        r.mutable_offer()->set_type("offer");
        r.mutable_offer()->set_sdp(offer.value());
        r.mutable_offer()->set_id(++m_offer_id);
        send(bytes_of(r));
    });
}

void RoomSession::on_answer(std::string const& sdp, std::map<std::string, std::string> mid_to_track) {
    if (!m_media) return;
    m_offer_in_flight = false;
    if (auto set = m_media->set_answer(sdp); set.is_error()) {
        emit({{"type", "error"}, {"message", "the forwarding unit's answer was refused: " + set.error()}});
        if (m_phase == Phase::Connecting) fail_connect("the forwarding unit's answer was refused: " + set.error());
        return;
    }
    // Merged into the map, so sections from earlier answers that this one does not mention keep
    // their track.
    for (auto& [mid, track] : mid_to_track) m_mid_to_track[mid] = track;
    apply_section_owners();
    // Comes last, when the answer is applied and the peer can begin another round.
    if (m_offer_again) request_offer();
}

// Joins two maps: section to track from the answers, and track to participant from the roster. If
// mid "3" carries track T and a participant holds T, section "3" gets that identity. A section
// with no known holder is omitted. Answers and updates may come in either order, so both end by
// calling this.
void RoomSession::apply_section_owners() {
    if (!m_media) return;
    std::map<std::string, std::string> owners;
    for (auto const& [mid, track] : m_mid_to_track)
        for (auto const& [sid, p] : m_participants)
            if (p.tracks.count(track)) owners[mid] = p.identity;
    m_media->set_section_owners(std::move(owners));
}

void RoomSession::on_media_connection(uint64_t epoch, std::string const& state, bool reported) {
    if (epoch != m_media_epoch) return;
    if (reported) journal(state == "failed" ? "warn" : "info", "rtc.connection_state", {{"pc", "publisher"}, {"state", state}});
    if (state == "connected") {
        m_media_up = true;
        if (m_phase == Phase::Connecting && m_joined) {
            // Set at the first connection and left alone by reconnects, so the length reported in
            // finish() spans the whole call.
            m_connected_at_ms = m_deps.scheduler->now_ms();
            set_phase(Phase::Connected);
            journal("info", "room.state", {{"state", "connected"}});
            journal("info", "room.participants", {{"n", remote_count() + 1}});
            // Moved out and cleared before the call, so the callback runs once and may itself
            // change the session.
            auto done = std::move(m_connect_done);
            m_connect_done = nullptr;
            if (done) done(connect_answer());
        } else if (m_phase == Phase::Reconnecting && m_signal && !m_full_rejoin) {
            // A full rejoin is done once the new connection is up.
            m_attempts = 0;
            set_phase(Phase::Connected);
            journal("info", "room.state", {{"state", "connected"}});
            journal("info", "room.reconnected");
        }
    } else if (state == "failed" && m_phase == Phase::Connected) {
        drop_signal();
        start_reconnect(true);
    }
}

// Gives the roster at the moment of connecting. The first join raises no participant_joined for
// those already present, so this answer is where the caller learns of them; later changes come as
// events.
Json RoomSession::connect_answer() const {
    Json list = Json::array();
    for (auto const& [sid, p] : m_participants) {
        Json tracks = Json::array();
        for (auto const& [tsid, t] : p.tracks) tracks.push_back({{"sid", tsid}, {"source", t.source}, {"muted", t.muted}});
        list.push_back({{"identity", p.identity}, {"name", p.name}, {"tracks", std::move(tracks)}});
    }
    return {{"identity", m_identity}, {"participants", std::move(list)}};
}

// ---- publishing and mute ------------------------------------------------------------------------

void RoomSession::publish_microphone(std::function<void(Result<Json>)> done) {
    if (m_phase != Phase::Connected || !m_media) {
        done(make_error("no call is connected"));
        return;
    }
    // The track was already requested in on_join(), so publishing just makes it live. An empty sid
    // means it was refused or has not been confirmed yet.
    if (m_mic_sid.empty()) {
        done(make_error(m_mic_refusal.empty() ? "the microphone is not published" : m_mic_refusal));
        return;
    }
    m_mic_live = true;
    apply_microphone();
    done(Json{{"sid", m_mic_sid}});
}

// What the unit and the media carry: muted until published, then the user's (or a moderator's) choice.
void RoomSession::apply_microphone() {
    // Before publishing, this is true whatever the user chose, so an early unmute equals the state
    // already sent and nothing goes out. publish_microphone() then makes it false, and one unmute
    // request follows. If the user had muted beforehand, it stays true and again nothing is sent.
    bool const muted = m_mic_muted || !m_mic_live;
    if (m_media) m_media->set_microphone_muted(muted);
    if (m_mic_sid.empty() || muted == m_mic_sent_muted) return;
    m_mic_sent_muted = muted;
    auto r = request();
    r.mutable_mute()->set_sid(m_mic_sid);
    r.mutable_mute()->set_muted(muted);
    send(bytes_of(r));
    // A choice made before publishing raises no event, because no live microphone has changed.
    if (m_mic_live) emit({{"type", "mute"}, {"identity", m_identity}, {"sid", m_mic_sid}, {"source", "microphone"}, {"muted", muted}});
}

Result<void> RoomSession::set_microphone_muted(bool muted) {
    // The choice is kept for a later publish or rejoin, but connect() resets it to unmuted.
    m_mic_muted = muted;
    apply_microphone();
    return {};
}

// ---- keep-alive and reconnecting ----------------------------------------------------------------

void RoomSession::schedule_ping(uint64_t epoch) {
    // An interval of 0 or less from the join reply turns keep-alive off, silence check included.
    if (m_ping_interval_s <= 0) return;
    // Widened to 64 bits before the multiplication, so a large interval cannot overflow int.
    m_deps.scheduler->after(int64_t{m_ping_interval_s} * 1000, [this, epoch] {
        if (epoch != m_epoch || !m_signal) return;
        int64_t const now = m_deps.scheduler->now_ms();
        // Silence is checked at ping times and must exceed the timeout. With an interval of 10 s
        // and a timeout of 20 s, last hearing something at 0 passes at 10 and 20 and drops the
        // connection at 30.
        if (m_ping_timeout_s > 0 && now - m_last_pong_ms > int64_t{m_ping_timeout_s} * 1000) {
            // Nothing heard for the whole timeout: the socket is as good as gone.
            drop_signal();
            if (m_phase == Phase::Connected) start_reconnect(false);
            return;
        }
        auto ping = request();
        ping.set_ping(now);
        send(bytes_of(ping));
        // Both ping forms are sent. This one carries the last round trip and the timestamp whose
        // echo gives the next.
        auto ping_req = request();
        ping_req.mutable_ping_req()->set_timestamp(now);
        ping_req.mutable_ping_req()->set_rtt(m_rtt_ms);
        send(bytes_of(ping_req));
        schedule_ping(epoch);
    });
}

void RoomSession::start_reconnect(bool full) {
    // The count is reset on entering the phase, not on a further failure within it, so repeated
    // failures still run out of attempts.
    if (m_phase != Phase::Reconnecting) {
        m_attempts = 0;
        set_phase(Phase::Reconnecting);
    }
    if (full) {
        // Stays set until a join reply arrives, so each attempt before then is a fresh join, not a
        // resume.
        m_full_rejoin = true;
        journal("warn", "room.reconnecting");
        journal("info", "room.state", {{"state", "reconnecting"}});
    } else if (!m_full_rejoin) {
        journal("warn", "room.signal_reconnecting");
        journal("info", "room.state", {{"state", "signalReconnecting"}});
    }
    next_attempt();
}

void RoomSession::next_attempt() {
    // m_attempts of 0 gives no delay, 1 gives 1000 ms, and 2 gives none at all and ends the call.
    // If neither attempt gets an answer, that takes about 10 + 1 + 10 = 21 seconds.
    auto delay = reconnect_delay_ms(m_attempts);
    if (!delay) {
        give_up();
        return;
    }
    ++m_attempts;
    // Raised even though no connection opens yet, so an attempt still waiting from an earlier call
    // is cancelled and two cannot open side by side.
    uint64_t const epoch = ++m_epoch;
    m_deps.scheduler->after(*delay, [this, epoch] {
        if (epoch != m_epoch || m_phase != Phase::Reconnecting) return;
        open_signal(!m_full_rejoin);
        // Read again because open_signal() has raised the epoch. The timeout then applies to this
        // attempt alone and does nothing if it has been replaced or the call is connected.
        uint64_t const attempt = m_epoch;
        m_deps.scheduler->after(kAttemptTimeoutMs, [this, attempt] {
            if (attempt != m_epoch || m_phase != Phase::Reconnecting) return;
            drop_signal();
            next_attempt();
        });
    });
}

void RoomSession::give_up() { finish("unknown", false); }

void RoomSession::finish(std::string const& reason, bool by_user) {
    // While joining, the caller of connect() is still waiting for its callback, so the end has to
    // be reported as a failed connect.
    if (m_phase == Phase::Connecting) {
        fail_connect(by_user ? "the call was left while joining" : "the forwarding unit ended the call: " + reason);
        return;
    }
    // Rounded to the nearest second: 61499 ms gives 61 and 61500 gives 62. It is 0 when the call
    // was never connected.
    int64_t const call_s = m_connected_at_ms ? (m_deps.scheduler->now_ms() - m_connected_at_ms + 500) / 1000 : 0;
    drop_signal();
    if (m_media) m_media->close();
    m_media.reset();
    ++m_media_epoch;
    journal(by_user ? "info" : "warn", "room.disconnected", {{"reason", reason}, {"callS", call_s}});
    journal("info", "room.state", {{"state", "disconnected"}});
    m_participants.clear();
    m_speakers.clear();
    m_mic_sid.clear();
    m_mic_cid.clear();
    m_connected_at_ms = 0;
    m_local_level = 0;
    // Placed last so that the final state event goes out when the connections and roster are
    // already cleared.
    set_phase(Phase::Disconnected, reason);
}

void RoomSession::leave() {
    if (m_phase == Phase::Idle || m_phase == Phase::Disconnected) return;
    // The request must be sent before finish(), which closes the signalling. Between reconnect
    // attempts there may be no connection, and the call then ends locally without it.
    if (m_signal) {
        auto r = request();
        r.mutable_leave()->set_reason(livekit::CLIENT_INITIATED);
        r.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
        send(bytes_of(r));
    }
    finish("CLIENT_INITIATED", true);
}

}  // namespace lumetta::voice
