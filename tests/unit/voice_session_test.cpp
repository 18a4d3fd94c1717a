/*
 * Drives a RoomSession through whole calls with an in-memory socket, media peer and clock, and
 * checks what it sends, what it asks of the media and what it tells the page. Messages from the
 * unit are serialized and pushed into the handlers the session registered when it opened its
 * socket; its replies collect in socket records, its media calls in a log and its page events in a
 * list. A call comes up in a fixed order: connect, join response, microphone acknowledgement,
 * offer and answer, then the media's "connected" state. Timeouts and retries happen when a test
 * advances the clock. A few table tests cover address parsing and the retry delays on their own.
 */
#include "voice/reconnect_policy.h"
#include "voice/room_session.h"
#include "voice/signal_url.h"

#include <gtest/gtest.h>
#include <room_protocol.pb.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace lumetta;
using namespace lumetta::voice;

namespace {

// ---- stand-ins for the socket, the media and time -----------------------------------------------

// What one socket the session opened saw; kept after the session drops the socket.
struct SocketRecord {
    std::string url, query;
    // The session's own callbacks. A test plays the unit by calling message with bytes, or closed
    // with a reason to drop the connection.
    SignalTransport::Handlers handlers;
    std::vector<std::string> sent;
    // Set when the session closes the socket itself; a drop that a test fakes through
    // handlers.closed leaves it false.
    bool closed = false;
};

// Holds the records in the order the sockets were opened, so index 0 belongs to the first connect
// and higher ones to reconnects. The records are shared with the transports, which is why they
// outlive them.
struct Wire {
    std::vector<std::shared_ptr<SocketRecord>> sockets;
    // Needs at least one opened socket. The result changes once the session reconnects, so a test
    // that wants the old socket must keep its own reference.
    SocketRecord& last() { return *sockets.back(); }

    // Recovers the request the session put in socket i's query, in two layers: the base64url text
    // decodes to a WrappedJoinRequest, whose join_request field holds the serialized JoinRequest.
    // An index with no socket throws through at().
    livekit::JoinRequest join_request(size_t i) {
        std::string const& q = sockets.at(i)->query;
        auto at = q.find("join_request=");
        // 13 is the length of "join_request=". The rest of the query is taken as the value, so
        // this has to be the last parameter.
        std::string b64 = q.substr(at + 13);
        std::string bytes;
        // A small base64url decoder: the test reads what the unit would read.
        auto value = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            return c == '-' ? 62 : c == '_' ? 63 : -1;
        };
        // Each character adds 6 bits and a byte is taken once 8 are waiting. For "TW", 19 and 22
        // give acc = 19 * 64 + 22 = 1238 with 12 bits; shifting out the 4 spare bits yields 77,
        // 'M', and those 4 bits start the next byte. There is no case for '=', so the text must be
        // unpadded.
        int bits = 0, acc = 0;
        for (char c : b64) {
            acc = (acc << 6) | value(c);
            bits += 6;
            // One test per character is enough: at most 7 bits are left over, and 7 + 6 = 13 holds
            // just one whole byte.
            if (bits >= 8) {
                bits -= 8;
                bytes += static_cast<char>((acc >> bits) & 0xff);
            }
        }
        livekit::WrappedJoinRequest wrapped;
        EXPECT_TRUE(wrapped.ParseFromString(bytes));
        livekit::JoinRequest join;
        EXPECT_TRUE(join.ParseFromString(wrapped.join_request()));
        return join;
    }
};

// Keeps no traffic itself: open makes a fresh record shared with the Wire, and send and close
// write to it. Both need open to have run first, since m_record is null until then.
class FakeTransport final : public SignalTransport {
public:
    explicit FakeTransport(Wire& wire) : m_wire(wire) {}
    void open(std::string const& url, std::string const& query, Handlers handlers) override {
        m_record = std::make_shared<SocketRecord>();
        m_record->url = url;
        m_record->query = query;
        m_record->handlers = std::move(handlers);
        // Registering the record here is what lets a test count connection attempts and reach the
        // handlers.
        m_wire.sockets.push_back(m_record);
    }
    void send(std::string bytes) override { m_record->sent.push_back(std::move(bytes)); }
    void close() override { m_record->closed = true; }

private:
    Wire& m_wire;
    std::shared_ptr<SocketRecord> m_record;
};

// Writes what the session asks for into a Log owned by the test, so the results can still be read
// after the session has destroyed the peer. The fallible calls report success at once.
struct FakeMedia final : MediaPeer {
    struct Log {
        int offers_asked = 0;
        // Offers do not complete by themselves. The callbacks wait here until a test runs them,
        // which makes it possible to act while an offer is still being created.
        std::vector<std::function<void(Result<std::string>)>> pending_offers;
        std::vector<std::string> answers;
        std::vector<std::pair<std::string, int>> candidates;
        int audio_sections = 0, video_sections = 0, idle_sections = 0;
        std::map<std::string, std::string> owners;
        std::string microphone;
        // Optional, so that a session that never set the mute state can be told from one that set
        // it to false; deafened works the same way.
        std::optional<bool> muted;
        std::map<std::string, double> volumes;
        std::optional<bool> deafened;
        std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> routes;
        bool closed = false;
        // The callbacks the session gave the media factory. Tests call them to fake connection
        // states, local candidates and device errors.
        Events events;
    };
    explicit FakeMedia(Log& log) : log(log) {}
    void create_offer(std::function<void(Result<std::string>)> done) override {
        ++log.offers_asked;
        log.pending_offers.push_back(std::move(done));
    }
    Result<void> set_answer(std::string const& sdp) override {
        log.answers.push_back(sdp);
        return {};
    }
    void add_remote_candidate(std::string const& c, std::string const&, int index) override { log.candidates.emplace_back(c, index); }
    void add_receive_sections(int audio, int video) override {
        // Requests add up over the life of one peer: one section asked for at the join and two
        // more later read as 3.
        log.audio_sections += audio;
        log.video_sections += video;
    }
    void add_idle_section() override { ++log.idle_sections; }
    void set_section_owners(std::map<std::string, std::string> owners) override { log.owners = std::move(owners); }
    Result<void> add_microphone(std::string const& id) override {
        log.microphone = id;
        return {};
    }
    void set_microphone_muted(bool m) override { log.muted = m; }
    void set_volume(std::string const& identity, double v) override { log.volumes[identity] = v; }
    void set_deafened(bool d) override { log.deafened = d; }
    Result<void> set_route(std::optional<std::string> const& input, std::optional<std::string> const& output) override {
        log.routes.emplace_back(input, output);
        return {};
    }
    void stats(std::function<void(Json)> done) override { done(Json::object()); }
    void close() override { log.closed = true; }
    Log& log;
};

// Time stands still until a test calls advance. Even a task scheduled with a delay of 0 waits for
// that, so advance(0) is how tests run work that is due immediately.
class ManualClock final : public Scheduler {
public:
    void after(int64_t ms, std::function<void()> task) override { m_tasks.push_back({m_now + ms, m_seq++, std::move(task)}); }
    int64_t now_ms() override { return m_now; }
    // Runs every task due up to now + ms, in order, including those they schedule.
    void advance(int64_t ms) {
        int64_t const until = m_now + ms;
        while (true) {
            // Picks the earliest task, and among tasks due at the same moment the one scheduled
            // first. The list is searched again on each round because the task just run may have
            // added to it.
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](auto const& a, auto const& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == m_tasks.end() || next->due > until) break;
            // The task is moved out and its entry erased before it runs: it may call after(),
            // which can reallocate m_tasks and invalidate next.
            auto task = std::move(next->task);
            // The clock reads the task's own due time while it runs, so a task at 5000 that
            // schedules another 5000 later lands on 10000 even inside one long advance. The max
            // keeps time from running backwards for a task that is already overdue.
            m_now = std::max(m_now, next->due);
            m_tasks.erase(next);
            task();
        }
        // Time ends at the requested moment even when the last task was due earlier or there was
        // none.
        m_now = until;
    }

private:
    struct Task {
        int64_t due;
        uint64_t seq;
        std::function<void()> task;
    };
    std::vector<Task> m_tasks;
    int64_t m_now = 1'000'000;
    uint64_t m_seq = 0;
};

std::string bytes_of(livekit::SignalResponse const& r) {
    std::string out;
    r.SerializeToString(&out);
    return out;
}

// A parse failure marks the test as failed but does not stop it, so the caller still gets a
// message, possibly incomplete.
livekit::SignalRequest request_of(std::string const& bytes) {
    livekit::SignalRequest r;
    EXPECT_TRUE(r.ParseFromString(bytes));
    return r;
}

// Builds an active participant from track sid and muted pairs. With the default empty list it has
// no tracks, which in an update for a known participant amounts to unpublishing what they had.
livekit::ParticipantInfo participant(std::string const& sid, std::string const& identity, std::vector<std::pair<std::string, bool>> mics = {}) {
    livekit::ParticipantInfo p;
    p.set_sid(sid);
    p.set_identity(identity);
    p.set_name(identity + " name");
    p.set_state(livekit::ParticipantInfo::ACTIVE);
    for (auto const& [track, muted] : mics) {
        auto* t = p.add_tracks();
        t->set_sid(track);
        t->set_type(livekit::AUDIO);
        t->set_source(livekit::TrackSource::MICROPHONE);
        t->set_muted(muted);
    }
    return p;
}

// A session over the stand-ins, with every event it gives the page.
struct Call {
    Wire wire;
    // Describes the newest media peer alone, because the factory below replaces it for each one
    // made.
    FakeMedia::Log media;
    // Counted outside the log, so the total survives that replacement and shows whether a
    // reconnect built new media.
    int media_made = 0;
    ManualClock clock;
    // Page events and journal entries arrive mixed in one list, in the order emitted; of_type and
    // journal_events pull them apart.
    std::vector<Json> events;
    // Empty until the connect callback has run, which is how a test sees that the session has not
    // answered yet.
    std::optional<Result<Json>> connected;
    // Declared last because members are destroyed in reverse order: the session goes first, while
    // the wire, log, clock and event list that its callbacks point to still exist.
    RoomSession session{SessionDeps{
        [this] { return std::make_unique<FakeTransport>(wire); },
        [this](MediaPeer::Events e) {
            ++media_made;
            media = FakeMedia::Log{};
            media.events = std::move(e);
            return std::make_unique<FakeMedia>(media);
        },
        &clock,
        [this](Json e) { events.push_back(std::move(e)); },
    }};

    // Uses the newest socket and calls the session's handler directly, so its reaction can be
    // checked on the next line without moving the clock.
    void deliver(livekit::SignalResponse const& r) { wire.last().handlers.message(bytes_of(r)); }

    std::vector<livekit::SignalRequest> sent(SocketRecord& socket) {
        std::vector<livekit::SignalRequest> out;
        for (auto const& b : socket.sent) out.push_back(request_of(b));
        return out;
    }
    // Searches the traffic of every socket so far, oldest first. Counts therefore span reconnects,
    // and back() is the most recent match.
    template <typename Pred>
    std::vector<livekit::SignalRequest> sent_where(Pred pred) {
        std::vector<livekit::SignalRequest> out;
        for (auto& s : wire.sockets)
            for (auto const& r : sent(*s))
                if (pred(r)) out.push_back(r);
        return out;
    }

    // Plays the unit's join response, with the local participant fixed as "PA_me" / "me" and the
    // given others already in the room.
    void join(std::vector<livekit::ParticipantInfo> others = {}) {
        livekit::SignalResponse r;
        auto* j = r.mutable_join();
        *j->mutable_participant() = participant("PA_me", "me");
        for (auto& o : others) *j->add_other_participants() = o;
        // The protocol gives these in seconds while the clock counts milliseconds, so pings are
        // due each 5000 ms and silence is too long after 15000 ms.
        j->set_ping_interval(5);
        j->set_ping_timeout(15);
        deliver(r);
    }

    // Finishes the newest pending offer and then delivers the unit's answer. The map ties a media
    // section to a track sid, from which the session works out whose voice it carries: "0" to
    // "TR_a" to "alice".
    void answer_offer(std::map<std::string, std::string> mids = {}) {
        ASSERT_FALSE(media.pending_offers.empty()) << "no offer was asked for";
        // Taken out of the list before it is called, so that an offer the session asks for in
        // response is not the one popped.
        auto done = std::move(media.pending_offers.back());
        media.pending_offers.pop_back();
        done(std::string("v=0 offer"));
        livekit::SignalResponse r;
        r.mutable_answer()->set_type("answer");
        r.mutable_answer()->set_sdp("v=0 answer");
        for (auto& [mid, track] : mids) (*r.mutable_answer()->mutable_mid_to_track_id())[mid] = track;
        deliver(r);
    }

    // The unit's answer to the microphone track the session asks for at every join.
    void ack_microphone() {
        auto adds = sent_where([](auto const& r) { return r.has_add_track(); });
        ASSERT_FALSE(adds.empty());
        livekit::SignalResponse r;
        // The acknowledgement must echo the cid of the request. Taking the latest one over all
        // sockets makes this work after a rejoin too.
        r.mutable_track_published()->set_cid(adds.back().add_track().cid());
        r.mutable_track_published()->mutable_track()->set_sid("TR_mine");
        deliver(r);
    }

    // Connected to a room with one other participant ("alice", a microphone track "TR_a").
    void connect_with_alice() {
        // The order matters: the session asks for an offer once the microphone is acknowledged,
        // and answers the connect once the media reports "connected". Tests that follow start from
        // one socket, one offer and one audio section for alice.
        session.connect("ws://127.0.0.1:7880", "tok.en", [this](Result<Json> r) { connected = std::move(r); });
        join({participant("PA_alice", "alice", {{"TR_a", false}})});
        ack_microphone();
        answer_offer({{"0", "TR_a"}});
        media.events.connection_state("connected");
    }

    std::vector<Json> of_type(std::string const& type) const {
        std::vector<Json> out;
        for (auto const& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    std::vector<std::string> journal_events() const {
        std::vector<std::string> out;
        for (auto const& e : of_type("journal")) out.push_back(e["event"]);
        return out;
    }
    // Looks at the whole history since events was last cleared, so an old entry still counts.
    bool journaled(std::string const& name) const {
        auto j = journal_events();
        return std::find(j.begin(), j.end(), name) != j.end();
    }
};

// ---- addresses and policy -----------------------------------------------------------------------

TEST(VoiceSignalAddress, SplitsUnitAddresses) {
    // The cases pin the derived parts: wss and https turn on TLS and default to port 443, the
    // signal path is appended to any base path, a query in the address is dropped and an IPv6 host
    // loses its brackets. Out-of-range or non-numeric ports, a missing host and embedded
    // credentials are errors.
    struct Case {
        char const* url;
        bool ok;
        bool tls;
        char const* host;
        char const* port;
        char const* target;
    } const cases[] = {
        {"ws://127.0.0.1:7880", true, false, "127.0.0.1", "7880", "/rtc/v1"},
        {"wss://voice.example.org", true, true, "voice.example.org", "443", "/rtc/v1"},
        {"https://voice.example.org/base/", true, true, "voice.example.org", "443", "/base/rtc/v1"},
        {"ws://[::1]:9000/x?y=1", true, false, "::1", "9000", "/x/rtc/v1"},
        {"ftp://voice.example.org", false, false, "", "", ""},
        {"ws://:80", false, false, "", "", ""},
        {"ws://host:99999", false, false, "", "", ""},
        {"ws://host:12ab", false, false, "", "", ""},
        {"ws://user:pw@host", false, false, "", "", ""},
    };
    for (auto const& c : cases) {
        auto r = signal_address(c.url);
        // Checked fatally and first, because the lines below read value(), which rejected
        // addresses do not have.
        ASSERT_EQ(!r.is_error(), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(r.value().tls, c.tls) << c.url;
        EXPECT_EQ(r.value().host, c.host) << c.url;
        EXPECT_EQ(r.value().port, c.port) << c.url;
        EXPECT_EQ(r.value().target, c.target) << c.url;
    }
    // A space becomes %20 rather than '+', and '~' stays as it is.
    EXPECT_EQ(query_escape("a b&c=d~"), "a%20b%26c%3Dd~");
}

TEST(VoiceReconnectPolicy, OneImmediateRetryThenOneAfterASecond) {
    // The argument is the number of retries already made. No value means give up, and that holds
    // for larger counts as well.
    EXPECT_EQ(reconnect_delay_ms(0), 0);
    EXPECT_EQ(reconnect_delay_ms(1), 1000);
    EXPECT_EQ(reconnect_delay_ms(2), std::nullopt);
    EXPECT_EQ(reconnect_delay_ms(7), std::nullopt);
}

// ---- joining ------------------------------------------------------------------------------------

TEST(VoiceSession, JoinsWithTheTokenAndAnswersOnceTheConnectionIsUp) {
    Call call;
    call.session.connect("ws://127.0.0.1:7880", "tok.en", [&](Result<Json> r) { call.connected = std::move(r); });
    ASSERT_EQ(call.wire.sockets.size(), 1u);
    EXPECT_EQ(call.wire.last().url, "ws://127.0.0.1:7880");
    // rfind with position 0 can match just at the start, so this is a prefix check; the encoded
    // request that follows is decoded below.
    EXPECT_EQ(call.wire.last().query.rfind("?access_token=tok.en&join_request=", 0), 0u);
    auto join = call.wire.join_request(0);
    EXPECT_TRUE(join.connection_settings().auto_subscribe());
    EXPECT_FALSE(join.reconnect());

    call.join({participant("PA_alice", "alice", {{"TR_a", true}})});
    EXPECT_EQ(call.media_made, 1);
    // The microphone's section comes first, muted, so the first offer has an active section.
    auto adds = call.sent_where([](auto const& r) { return r.has_add_track(); });
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].add_track().name(), "microphone");
    EXPECT_TRUE(adds[0].add_track().muted());
    // The session holds its offer back until the unit has acknowledged the microphone track.
    EXPECT_EQ(call.media.offers_asked, 0);
    call.ack_microphone();
    // The media gets the same id the unit was told, which links the local track to the published
    // one.
    EXPECT_EQ(call.media.microphone, adds[0].add_track().cid());
    EXPECT_EQ(call.media.muted, true);
    EXPECT_EQ(call.media.audio_sections, 1);
    ASSERT_EQ(call.media.offers_asked, 1);
    call.answer_offer({{"0", "TR_a"}});
    auto offers = call.sent_where([](auto const& r) { return r.has_offer(); });
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].offer().sdp(), "v=0 offer");
    EXPECT_EQ(call.media.answers, std::vector<std::string>{"v=0 answer"});
    EXPECT_EQ(call.media.owners, (std::map<std::string, std::string>{{"0", "alice"}}));
    EXPECT_FALSE(call.connected) << "answered before the media connection was up";

    call.media.events.connection_state("connected");
    ASSERT_TRUE(call.connected && !call.connected->is_error());
    Json const& answer = call.connected->value();
    EXPECT_EQ(answer["identity"], "me");
    ASSERT_EQ(answer["participants"].size(), 1u);
    EXPECT_EQ(answer["participants"][0]["identity"], "alice");
    EXPECT_EQ(answer["participants"][0]["tracks"][0], (Json{{"sid", "TR_a"}, {"source", "microphone"}, {"muted", true}}));
    auto states = call.of_type("state");
    // Exactly two, so nothing between the join and the media coming up is reported to the page as
    // a state.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["state"], "connecting");
    EXPECT_EQ(states[1]["state"], "connected");
    EXPECT_EQ(call.session.phase_name(), "connected");
}

TEST(VoiceSession, FailedJoinsAnswerWithTheirReason) {
    struct Case {
        char const* why;
        std::function<void(Call&)> act;
        char const* error;
    } const cases[] = {
        {"token refused", [](Call& c) { c.wire.last().handlers.closed("HTTP 401"); }, "the forwarding unit refused the room token"},
        {"socket error", [](Call& c) { c.wire.last().handlers.closed("cannot connect: Connection refused"); },
         "could not establish signal connection: cannot connect: Connection refused"},
        {"no join response", [](Call& c) { c.clock.advance(15000); }, "the forwarding unit did not answer the join"},
        {"media never up", [](Call& c) { c.join(); c.ack_microphone(); c.answer_offer(); c.clock.advance(15000); },
         "the call's media connection did not come up"},
    };
    // Each row starts from an open socket on a fresh call and breaks one stage. A 401 is reported
    // as a refused token, while another socket error is passed on behind a general prefix. The
    // last two rows show separate waits of 15000 ms, one for the join response and one for the
    // media.
    for (auto const& c : cases) {
        Call call;
        call.session.connect("ws://127.0.0.1:7880", "t", [&](Result<Json> r) { call.connected = std::move(r); });
        c.act(call);
        ASSERT_TRUE(call.connected) << c.why;
        ASSERT_TRUE(call.connected->is_error()) << c.why;
        EXPECT_EQ(call.connected->error(), c.error) << c.why;
        EXPECT_EQ(call.session.phase_name(), "disconnected") << c.why;
    }
    Call bad;
    bad.session.connect("mailto:x", "t", [&](Result<Json> r) { bad.connected = std::move(r); });
    ASSERT_TRUE(bad.connected && bad.connected->is_error());
    // A bad address fails inside connect, before a socket is opened.
    EXPECT_TRUE(bad.wire.sockets.empty());
}

// ---- negotiation and trickle --------------------------------------------------------------------

TEST(VoiceSession, TricklesCandidatesBothWays) {
    Call call;
    call.connect_with_alice();
    call.media.events.local_candidate(R"({"candidate":"candidate:1 1 UDP 1 10.0.0.1 5000 typ host","sdpMid":"0","sdpMLineIndex":0})");
    auto trickles = call.sent_where([](auto const& r) { return r.has_trickle(); });
    ASSERT_EQ(trickles.size(), 1u);
    EXPECT_EQ(trickles[0].trickle().target(), livekit::PUBLISHER);
    EXPECT_NE(trickles[0].trickle().candidateinit().find("10.0.0.1 5000"), std::string::npos);

    livekit::SignalResponse r;
    r.mutable_trickle()->set_candidateinit(R"({"candidate":"candidate:2 1 udp 9 127.0.0.1 6000 typ host","sdpMid":"0","sdpMLineIndex":0})");
    call.deliver(r);
    // A candidate that is not JSON is dropped quietly: the count below stays at the one good
    // candidate and the call goes on.
    r.mutable_trickle()->set_candidateinit("not json");
    call.deliver(r);
    ASSERT_EQ(call.media.candidates.size(), 1u);
    EXPECT_EQ(call.media.candidates[0].first, "candidate:2 1 udp 9 127.0.0.1 6000 typ host");
}

TEST(VoiceSession, MoreSectionsAreOfferedOneOfferAtATime) {
    Call call;
    call.connect_with_alice();
    livekit::SignalResponse r;
    r.mutable_media_sections_requirement()->set_num_audios(2);
    r.mutable_media_sections_requirement()->set_num_videos(1);
    call.deliver(r);
    // One section from joining alice's call plus the 2 required here.
    EXPECT_EQ(call.media.audio_sections, 3);
    EXPECT_EQ(call.media.video_sections, 1);
    EXPECT_EQ(call.media.offers_asked, 2);
    // A second request while the offer is out waits for its answer.
    call.deliver(r);
    // Creating the offer does not finish the exchange. The count stays at 2 until the unit's
    // answer arrives, and then the waiting request leads to the third offer.
    call.media.pending_offers.back()(std::string("v=0 second"));
    call.media.pending_offers.pop_back();
    EXPECT_EQ(call.media.offers_asked, 2);
    livekit::SignalResponse answer;
    answer.mutable_answer()->set_sdp("v=0 answer 2");
    call.deliver(answer);
    EXPECT_EQ(call.media.offers_asked, 3);
}

// ---- participants, tracks, mute, speakers -------------------------------------------------------

TEST(VoiceSession, ParticipantUpdatesBecomeJoinsTracksMutesAndLeaves) {
    Call call;
    call.connect_with_alice();
    // Drops the events from connecting, so the positions checked below count from this update.
    call.events.clear();
    // One update with three kinds of entry: bob is new and yields a join and a track, alice is
    // known and differs just in her mute, and the local participant yields nothing for the page.
    livekit::SignalResponse r;
    *r.mutable_update()->add_participants() = participant("PA_bob", "bob", {{"TR_b", false}});
    *r.mutable_update()->add_participants() = participant("PA_alice", "alice", {{"TR_a", true}});
    *r.mutable_update()->add_participants() = participant("PA_me", "me");
    call.deliver(r);
    std::vector<Json> page;
    for (auto const& e : call.events)
        if (e["type"] != "journal") page.push_back(e);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0], (Json{{"type", "participant_joined"}, {"identity", "bob"}, {"name", "bob name"}}));
    EXPECT_EQ(page[1], (Json{{"type", "track_published"}, {"identity", "bob"}, {"sid", "TR_b"}, {"source", "microphone"}}));
    EXPECT_EQ(page[2], (Json{{"type", "mute"}, {"identity", "alice"}, {"sid", "TR_a"}, {"source", "microphone"}, {"muted", true}}));
    EXPECT_TRUE(call.journaled("room.participants"));

    call.events.clear();
    // Bob leaves in two steps, first without his track and then as disconnected, so the unpublish
    // and the departure come from separate updates.
    livekit::SignalResponse gone;
    auto bob = participant("PA_bob", "bob");
    *gone.mutable_update()->add_participants() = bob;  // unpublished
    call.deliver(gone);
    bob.set_state(livekit::ParticipantInfo::DISCONNECTED);
    *gone.mutable_update()->mutable_participants(0) = bob;
    call.deliver(gone);
    EXPECT_EQ(call.of_type("track_unpublished").at(0)["sid"], "TR_b");
    EXPECT_EQ(call.of_type("participant_left").at(0)["identity"], "bob");
}

TEST(VoiceSession, PublishingMakesTheMicrophoneLiveAndAModeratorMuteIsFollowed) {
    Call call;
    call.connect_with_alice();
    EXPECT_TRUE(call.journaled("room.local_track_published"));
    EXPECT_TRUE(call.sent_where([](auto const& r) { return r.has_mute(); }).empty()) << "published muted, nothing to tell";
    std::optional<Result<Json>> published;
    // The track has been published, muted, since the join. Publishing now answers at once with its
    // sid and merely unmutes it, locally and at the unit.
    call.session.publish_microphone([&](Result<Json> r) { published = std::move(r); });
    ASSERT_TRUE(published && !published->is_error());
    EXPECT_EQ(published->value(), (Json{{"sid", "TR_mine"}}));
    EXPECT_EQ(call.media.muted, false);
    auto mutes = call.sent_where([](auto const& r) { return r.has_mute(); });
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_FALSE(mutes[0].mute().muted());

    // The user's own mute goes to the unit.
    ASSERT_FALSE(call.session.set_microphone_muted(true).is_error());
    mutes = call.sent_where([](auto const& r) { return r.has_mute(); });
    ASSERT_EQ(mutes.size(), 2u);
    EXPECT_EQ(mutes[1].mute().sid(), "TR_mine");
    EXPECT_TRUE(mutes[1].mute().muted());
    EXPECT_EQ(call.media.muted, true);

    // A moderator's mute arrives from the unit and is followed.
    call.session.set_microphone_muted(false).value();
    // Clears the mute events of the steps above, so that the first one found is the moderator's.
    call.events.clear();
    livekit::SignalResponse moderator;
    moderator.mutable_mute()->set_sid("TR_mine");
    moderator.mutable_mute()->set_muted(true);
    call.deliver(moderator);
    EXPECT_EQ(call.media.muted, true);
    EXPECT_EQ(call.of_type("mute").at(0), (Json{{"type", "mute"}, {"identity", "me"}, {"sid", "TR_mine"}, {"source", "microphone"}, {"muted", true}}));
}

TEST(VoiceSession, ARefusedMicrophoneLeavesAListenersCall) {
    Call call;
    call.session.connect("ws://127.0.0.1:7880", "t", [&](Result<Json> r) { call.connected = std::move(r); });
    call.join({participant("PA_alice", "alice", {{"TR_a", false}})});
    // Takes the place of the acknowledgement that ack_microphone would send.
    livekit::SignalResponse r;
    r.mutable_request_response()->set_reason(livekit::RequestResponse::NOT_ALLOWED);
    r.mutable_request_response()->set_message("not allowed to publish");
    call.deliver(r);
    // This helper fails if no offer is waiting, so it also shows that the refusal does not hold up
    // negotiation.
    call.answer_offer({{"0", "TR_a"}});
    call.media.events.connection_state("connected");
    ASSERT_TRUE(call.connected && !call.connected->is_error());
    std::optional<Result<Json>> published;
    call.session.publish_microphone([&](Result<Json> p) { published = std::move(p); });
    ASSERT_TRUE(published && published->is_error());
    // The unit's message is remembered from the join and given to whoever tries to publish later.
    EXPECT_EQ(published->error(), "not allowed to publish");
}

TEST(VoiceSession, SpeakerUpdatesNameIdentitiesWithTheLocalDetectorsOwn) {
    Call call;
    call.connect_with_alice();
    livekit::SignalResponse r;
    // The unit names speakers by sid, and the session translates them to identities. The pointer
    // stays usable after the second add, because protobuf keeps repeated messages at stable
    // addresses.
    auto* s = r.mutable_speakers_changed()->add_speakers();
    s->set_sid("PA_alice");
    s->set_level(0.8f);
    s->set_active(true);
    auto* own = r.mutable_speakers_changed()->add_speakers();
    own->set_sid("PA_me");
    own->set_level(1);
    own->set_active(true);
    call.deliver(r);
    auto speaking = call.of_type("speaking");
    ASSERT_EQ(speaking.size(), 1u);
    ASSERT_EQ(speaking[0]["speakers"].size(), 1u) << "the unit's word on the own level is not used";
    EXPECT_EQ(speaking[0]["speakers"][0]["identity"], "alice");

    // The local detector supplies the user's own entry, which joins alice's in a new event.
    call.session.set_local_speaking(0.5);
    speaking = call.of_type("speaking");
    ASSERT_EQ(speaking.size(), 2u);
    EXPECT_EQ(speaking[1]["speakers"].size(), 2u);
    // Edits r in place through the earlier pointer: alice falls silent and the unit's entry for
    // the local user is removed. A local level of 0 then leaves nobody speaking.
    s->set_active(false);
    r.mutable_speakers_changed()->mutable_speakers()->RemoveLast();
    call.deliver(r);
    call.session.set_local_speaking(0);
    EXPECT_TRUE(call.of_type("speaking").back()["speakers"].empty());
}

// ---- keep-alive, reconnecting and leaving -------------------------------------------------------

TEST(VoiceSession, PingsAtTheIntervalAndResumesWhenNothingIsHeard) {
    Call call;
    call.connect_with_alice();
    // One interval passes, and both the older ping and the newer ping_req are sent for it.
    call.clock.advance(5000);
    EXPECT_EQ(call.sent_where([](auto const& r) { return r.has_ping(); }).size(), 1u);
    EXPECT_EQ(call.sent_where([](auto const& r) { return r.has_ping_req(); }).size(), 1u);
    livekit::SignalResponse pong;
    // The unit echoes the time a ping was sent. Echoing a moment 40 ms ago makes the round trip
    // now - (now - 40) = 40.
    pong.mutable_pong_resp()->set_last_ping_timestamp(call.clock.now_ms() - 40);
    call.deliver(pong);
    EXPECT_EQ(call.session.rtt_ms(), 40);
    EXPECT_EQ(call.wire.sockets.size(), 1u);
    call.clock.advance(20000);  // silence past the 15 s timeout
    EXPECT_TRUE(call.journaled("room.signal_reconnecting"));
    // At least two rather than exactly two, because the resume is not answered and a further
    // attempt may fall within the same advance.
    EXPECT_GE(call.wire.sockets.size(), 2u);
    // The reconnect flag marks an attempt to resume the old session instead of joining afresh.
    EXPECT_TRUE(call.wire.join_request(1).reconnect());
}

TEST(VoiceSession, ADroppedSocketResumesUnderThePolicy) {
    // How many resume attempts the unit turns away, and what the call does.
    struct Case {
        int refused;
        bool resumes;
        int64_t last_attempt_at_ms;  // after the drop
    } const cases[] = {{0, true, 0}, {1, true, 1000}, {2, false, 1000}};
    for (auto const& c : cases) {
        Call call;
        call.connect_with_alice();
        int64_t const dropped_at = call.clock.now_ms();
        call.wire.last().handlers.closed("end of stream");
        std::vector<int64_t> opened_at;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Matches the retry policy: the first attempt is due at once, later ones a second
            // apart.
            call.clock.advance(attempt == 0 ? 0 : 1000);
            // The original socket plus one for each attempt. With two refusals there are 3 sockets
            // when the third round expects 4, so the loop ends there: the session has given up.
            if (call.wire.sockets.size() != size_t(attempt) + 2) break;
            opened_at.push_back(call.clock.now_ms() - dropped_at);
            auto join = call.wire.join_request(call.wire.sockets.size() - 1);
            EXPECT_TRUE(join.reconnect());
            EXPECT_EQ(join.participant_sid(), "PA_me");
            if (attempt < c.refused) {
                call.wire.last().handlers.closed("HTTP 503");
                continue;
            }
            // The unit accepts the resume with a reconnect message, not a new join response.
            livekit::SignalResponse r;
            r.mutable_reconnect();
            call.deliver(r);
            break;
        }
        ASSERT_FALSE(opened_at.empty()) << c.refused;
        EXPECT_EQ(opened_at.back(), c.last_attempt_at_ms) << c.refused;
        // Refusals plus the attempt that succeeds, capped at the policy's two: 0 refused gives 1,
        // while 1 and 2 refused both give 2.
        EXPECT_EQ(opened_at.size(), size_t(std::min(c.refused + 1, 2))) << c.refused;
        auto states = call.of_type("state");
        // The first two states are "connecting" and "connected" from setting up the call.
        EXPECT_EQ(states[2]["state"], "reconnecting") << c.refused;
        EXPECT_TRUE(call.journaled("room.signal_reconnecting")) << c.refused;
        if (c.resumes) {
            EXPECT_EQ(states.back()["state"], "connected") << c.refused;
            EXPECT_TRUE(call.journaled("room.reconnected")) << c.refused;
            EXPECT_FALSE(call.media.closed) << "media survives a resumed socket";
        } else {
            EXPECT_EQ(states.back()["state"], "disconnected") << c.refused;
            auto lines = call.of_type("journal");
            auto it = std::find_if(lines.begin(), lines.end(), [](auto const& l) { return l["event"] == "room.disconnected"; });
            ASSERT_NE(it, lines.end());
            EXPECT_EQ((*it)["level"], "warn");
            EXPECT_EQ((*it)["data"]["reason"], "unknown");
            EXPECT_TRUE(call.media.closed);
        }
    }
}

TEST(VoiceSession, TheUnitAskingForAFullReconnectRejoinsAndRepublishes) {
    Call call;
    call.connect_with_alice();
    call.session.publish_microphone([](Result<Json>) {});

    livekit::SignalResponse leave;
    leave.mutable_leave()->set_action(livekit::LeaveRequest::RECONNECT);
    call.deliver(leave);
    // The rejoin is scheduled on the clock, not made inside the message handler.
    call.clock.advance(0);
    ASSERT_EQ(call.wire.sockets.size(), 2u);
    EXPECT_FALSE(call.wire.join_request(1).reconnect());
    EXPECT_TRUE(call.journaled("room.reconnecting"));
    // The new room replaces the old one. The session compares the two and reports alice as gone
    // and carol as arrived.
    call.join({participant("PA_carol", "carol")});
    EXPECT_EQ(call.media_made, 2);
    EXPECT_EQ(call.of_type("participant_left").at(0)["identity"], "alice");
    EXPECT_EQ(call.of_type("participant_joined").at(0)["identity"], "carol");
    auto adds = call.sent_where([](auto const& r) { return r.has_add_track(); });
    EXPECT_EQ(adds.size(), 2u) << "the microphone is published again";
    call.ack_microphone();
    // The new track is announced like the first, and the live state chosen before the reconnect is
    // applied to it again.
    EXPECT_EQ(call.media.muted, false) << "still live after the rejoin";
    EXPECT_EQ(call.media.idle_sections, 0);
    call.answer_offer();
    call.media.events.connection_state("connected");
    EXPECT_EQ(call.of_type("state").back()["state"], "connected");
}

TEST(VoiceSession, LeavingTellsTheUnitOnceAndEndsTheCall) {
    Call call;
    call.connect_with_alice();
    // Remains valid after the session lets go of its transport, because the wire's list shares the
    // record.
    SocketRecord& socket = call.wire.last();
    call.session.leave();
    // A second leave does nothing: one leave message in total is expected below.
    call.session.leave();
    auto leaves = call.sent_where([](auto const& r) { return r.has_leave(); });
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].leave().reason(), livekit::CLIENT_INITIATED);
    EXPECT_TRUE(socket.closed);
    EXPECT_TRUE(call.media.closed);
    EXPECT_EQ(call.of_type("state").back(), (Json{{"type", "state"}, {"state", "disconnected"}, {"reason", "CLIENT_INITIATED"}}));
    auto lines = call.of_type("journal");
    auto it = std::find_if(lines.begin(), lines.end(), [](auto const& l) { return l["event"] == "room.disconnected"; });
    ASSERT_NE(it, lines.end());
    // A departure the user chose is logged as info, whereas running out of retries is a warning.
    EXPECT_EQ((*it)["level"], "info");
    // Nothing from the old call's timers afterwards.
    size_t const n = call.events.size();
    // Far beyond the ping, timeout and retry delays, so a timer left over from the ended call
    // would show up as a new event.
    call.clock.advance(60000);
    EXPECT_EQ(call.events.size(), n);
    // A new call can be placed.
    call.session.connect("ws://127.0.0.1:7880", "t", [](Result<Json>) {});
    EXPECT_EQ(call.session.phase_name(), "connecting");
}

TEST(VoiceSession, TheUnitEndingTheCallSaysWhy) {
    Call call;
    call.connect_with_alice();
    livekit::SignalResponse r;
    r.mutable_leave()->set_reason(livekit::DUPLICATE_IDENTITY);
    // This action rules out a reconnect. The reason reaches the page as the protocol's enum name.
    r.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
    call.deliver(r);
    EXPECT_EQ(call.of_type("state").back()["reason"], "DUPLICATE_IDENTITY");
    EXPECT_EQ(call.session.phase_name(), "disconnected");
}

TEST(VoiceSession, UnreadableMessagesAreJournaledNotFatal) {
    Call call;
    call.connect_with_alice();
    // The low three bits of the first byte are 7, which is no valid protobuf wire type, so parsing
    // is certain to fail.
    call.wire.last().handlers.message(std::string("\xff\xff\xff garbage", 11));
    EXPECT_TRUE(call.journaled("room.signal_unreadable"));
    EXPECT_EQ(call.session.phase_name(), "connected");
}

}  // namespace

TEST(VoiceSession, VolumesAndDeafenReachEveryCallsPlayback) {
    Call call;
    // Chosen before the call: the media made for it starts with them.
    call.session.set_volume("alice", 0.0);
    call.session.set_volume("bob", 2.5);
    call.session.set_deafened(true);
    call.connect_with_alice();
    EXPECT_EQ(call.media.volumes, (std::map<std::string, double>{{"alice", 0.0}, {"bob", 2.5}}));
    EXPECT_EQ(call.media.deafened, true);
    EXPECT_EQ(call.media.owners, (std::map<std::string, std::string>{{"0", "alice"}})) << "alice's voice arrives on section 0";

    // During the call they change at once; back to 1 is the default again.
    call.session.set_deafened(false);
    // The media is told about the 1.0 right away, but the session stops remembering it as a
    // choice, as the rejoin below shows.
    call.session.set_volume("alice", 1.0);
    EXPECT_EQ(call.media.deafened, false);
    EXPECT_EQ(call.media.volumes["alice"], 1.0);

    // A full rejoin makes new media, which gets what is chosen now, not what was chosen first.
    livekit::SignalResponse leave;
    leave.mutable_leave()->set_action(livekit::LeaveRequest::RECONNECT);
    call.deliver(leave);
    call.clock.advance(0);
    call.join({participant("PA_alice", "alice", {{"TR_a", false}})});
    ASSERT_EQ(call.media_made, 2);
    // Just bob's volume is left: alice is back at the default, which new media is not told about.
    EXPECT_EQ(call.media.volumes, (std::map<std::string, double>{{"bob", 2.5}}));
    // The log was reset for the new media, so a false here means the session set it explicitly.
    EXPECT_EQ(call.media.deafened, false);
}

TEST(VoiceSession, FailedMediaEndsTheCallAndSaysWhy) {
    struct Case {
        char const* name;
        bool connected_first;
    };
    for (auto const& c : {Case{"while connected", true}, Case{"while joining", false}}) {
        SCOPED_TRACE(c.name);
        Call call;
        if (c.connected_first) {
            call.connect_with_alice();
        } else {
            call.session.connect("ws://127.0.0.1:7880", "tok.en", [&](Result<Json> r) { call.connected = std::move(r); });
            // Stops after the join response, leaving the connect unanswered when the media fails.
            call.join();
        }
        SocketRecord& socket = call.wire.last();
        // Copied, so the failed peer's handler can still be called after the call has ended.
        auto const failed = call.media.events.error;
        failed("The microphone stopped working: Disconnected: No such entity");
        EXPECT_EQ(call.of_type("error").back()["message"], "The microphone stopped working: Disconnected: No such entity");
        EXPECT_EQ(call.of_type("state").back(),
                  (Json{{"type", "state"}, {"state", "disconnected"}, {"reason", "The microphone stopped working: Disconnected: No such entity"}}));
        EXPECT_EQ(call.session.phase_name(), "disconnected");
        EXPECT_TRUE(call.media.closed);
        EXPECT_TRUE(socket.closed);
        EXPECT_TRUE(call.journaled("room.media_devices_error"));
        // The same failure is reported according to the phase: a running call gets a disconnect
        // entry in the journal, and a pending connect gets the message as its error.
        if (c.connected_first) {
            EXPECT_TRUE(call.journaled("room.disconnected"));
        } else {
            ASSERT_TRUE(call.connected && call.connected->is_error());
            EXPECT_EQ(call.connected->error(), "The microphone stopped working: Disconnected: No such entity");
        }
        // The failed media's later errors belong to no call.
        size_t const n = call.events.size();
        failed("again");
        EXPECT_EQ(call.events.size(), n);
    }
}
