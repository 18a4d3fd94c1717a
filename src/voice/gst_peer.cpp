/*
 * Runs one voice call's media over GStreamer's webrtcbin. GstPeer is the thin public face; Core
 * holds the pipeline and is shared, while callbacks on GStreamer's threads carry weak pointers to
 * it and do nothing once it is gone. The microphone passes through MicProcessor, mute, Opus and
 * RTP into webrtcbin; received voices are decoded, scaled by their owner's volume and mixed into
 * one output, which also feeds the echo canceller. Events reach the caller through options.post
 * and are dropped once closed is set. A mutex guards the maps and the microphone's state.
 */
#include "gst_peer.h"

#include "audio_devices.h"

#define GST_USE_UNSTABLE_API
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace lumetta::voice {

namespace {

// Payload type 111 must match the payloader's "pt" in add_microphone, whose codec preferences
// start from these caps. Opus over RTP is declared with 48000 Hz and two channels whatever is
// sent, so this does not clash with the mono format below.
constexpr char kAudioCaps[] =
    "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=111,encoding-params=(string)2";
constexpr char kVideoCaps[] = "application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=96";
// The unit's speaker detection reads this extension's level from every microphone packet.
constexpr char kAudioLevelUri[] = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
// The number becomes part of a caps field name in add_microphone: 1 gives "extmap-1".
constexpr int kAudioLevelId = 1;
// The buffer probes read samples as plain float arrays, so capture and mix must stay F32LE and
// mono where they are tapped.
constexpr char kRawCaps[] = "audio/x-raw,format=F32LE,rate=48000,channels=1,layout=interleaved";
constexpr int kMicBitrate = 64000;
// The page's speaking thresholds for the own level, and how long it stays lit after the last loud buffer.
constexpr float kSpeakingOn = 0.0015f;
// Lower than the starting threshold, so a voice that wavers between the two does not flicker: an
// RMS of 0.001 prolongs speaking but does not start it.
constexpr float kSpeakingHold = 0.0006f;
constexpr int64_t kSpeakingHoldMs = 500;

// A monotonic clock, so a change of the system time cannot stretch or cut the speaking hold.
int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The strings are those a browser's RTCPeerConnection uses for iceConnectionState. A value outside
// the cases falls through to "new".
std::string ice_state_name(GstWebRTCICEConnectionState s) {
    switch (s) {
        case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
            return "new";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
            return "checking";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
            return "connected";
        case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
            return "completed";
        case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
            return "failed";
        case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
            return "disconnected";
        case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
            return "closed";
    }
    return "new";
}

// Same scheme for the connection as a whole, with the browser's connectionState names.
std::string connection_state_name(GstWebRTCPeerConnectionState s) {
    switch (s) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_NEW:
            return "new";
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
            return "connecting";
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
            return "connected";
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
            return "disconnected";
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
            return "failed";
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
            return "closed";
    }
    return "new";
}

void ensure_gst() {
    // Calls from several threads end in a single gst_init, and a thread that comes during it waits
    // until it is done.
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Null when the plugin is not installed. A new element has a floating reference, which gst_bin_add
// takes over. Names given here matter, since several elements are later looked up by them.
GstElement* make(char const* factory, char const* name = nullptr) { return gst_element_factory_make(factory, name); }

// Takes both CRLF and LF line ends and drops blank lines, so callers can compare whole lines;
// local_offer puts CRLF back.
std::vector<std::string> split_lines(std::string const& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The sending audio section names the microphone's track id in its msid, which is how the unit
// ties the section to the track it published.
std::string local_offer(std::string const& sdp, std::string const& track_id, std::string const& stream_id) {
    auto lines = split_lines(sdp);
    std::vector<std::string> out;
    std::vector<std::string> section;
    // A section is gathered whole before it is written, because the direction line that decides on
    // the rewrite can follow the lines to be rewritten. What comes before the first m= line is the
    // session part; it is not audio and passes unchanged.
    auto flush = [&] {
        bool const audio = !section.empty() && section[0].rfind("m=audio", 0) == 0;
        bool sending = false;
        for (auto const& l : section) sending |= l == "a=sendonly" || l == "a=sendrecv";
        // While no microphone is published the track id is empty, and a send-only idle section
        // keeps its own lines.
        sending = sending && !track_id.empty();
        for (auto const& l : section) {
            // The existing a=msid line is left out here and a new one is put after a=mid. In
            // a=ssrc lines the part from " msid:" on is replaced: with stream "lumetta" and track
            // "t1", "a=ssrc:5 msid:x y" becomes "a=ssrc:5 msid:lumetta t1".
            if (audio && sending && l.rfind("a=msid:", 0) == 0) continue;
            if (audio && sending && l.rfind("a=ssrc:", 0) == 0 && l.find(" msid:") != std::string::npos) {
                out.push_back(l.substr(0, l.find(" msid:")) + " msid:" + stream_id + " " + track_id);
                continue;
            }
            out.push_back(l);
            if (audio && sending && l.rfind("a=mid:", 0) == 0) out.push_back("a=msid:" + stream_id + " " + track_id);
        }
        section.clear();
    };
    for (auto const& l : lines) {
        if (l.rfind("m=", 0) == 0) flush();
        section.push_back(l);
    }
    // The last section has no following m= line that would write it out.
    flush();
    std::string text;
    for (auto const& l : out) text += l + "\r\n";
    return text;
}

// The position in the result is the m-line index that ICE candidates report. A section without a
// mid keeps an empty entry so that later ones do not shift: mids 0, none and 2 give "0", "" and
// "2". A mid line before the first section is ignored.
std::vector<std::string> mids_of(std::string const& sdp) {
    std::vector<std::string> mids;
    bool in_media = false;
    for (auto const& l : split_lines(sdp)) {
        if (l.rfind("m=", 0) == 0) {
            in_media = true;
            mids.emplace_back();
        } else if (in_media && l.rfind("a=mid:", 0) == 0) {
            mids.back() = l.substr(6);
        }
    }
    return mids;
}

// What the user is told when the call's media fails, by the element that failed.
std::string failure_text(std::string const& element, std::string const& detail) {
    // These are the names make_capture and make_speaker give their elements, so the two places
    // must change together. Other elements, such as those inside webrtcbin, get the general text
    // below.
    if (element == "capture") return "The microphone stopped working: " + detail;
    if (element == "speaker") return "The sound output stopped working: " + detail;
    return "The call's audio failed (" + element + "): " + detail;
}

struct Core;
using WeakCore = std::weak_ptr<Core>;

// Destroy notify for the heap object made by Core::weak(), run when the probe or bus handler it
// belongs to goes away.
void free_weak(gpointer data) { delete static_cast<WeakCore*>(data); }
// The same for signal handlers, whose notify also receives the closure.
void free_weak_closure(gpointer data, GClosure*) { delete static_cast<WeakCore*>(data); }

// Must be owned by a shared_ptr before build() runs, since weak() and post() depend on it. The
// pipeline owns the elements; the element pointers kept here are borrowed and are valid only as
// long as the pipeline exists.
struct Core : std::enable_shared_from_this<Core> {
    MediaPeer::Events events;
    GstPeerOptions options;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    GstElement* mixer = nullptr;
    GstElement* mic_volume = nullptr;
    // This and mic_volume are also used under the mutex, although they stand above it.
    std::shared_ptr<MicProcessor> mic;
    // Set once and not cleared again. Being atomic, it can be tested on streaming threads without
    // the mutex.
    std::atomic<bool> closed{false};
    // RMS of the latest processed capture buffer, zero while muted. process_capture writes it and
    // mark_level reads it for the encoded packets.
    std::atomic<float> send_level{0};

    std::mutex mutex;  // everything below
    // Keyed by the transceiver's mid. The elements belong to the pipeline, so the map has to be
    // emptied before the pipeline is released.
    std::map<std::string, GstElement*> volume_by_mid;
    std::map<std::string, std::string> owners;
    // Keyed by identity, not by section, so a volume set before the person's section exists takes
    // effect when the section or its owner becomes known.
    std::map<std::string, double> volumes;
    bool deafened = false;
    std::vector<std::string> mids;
    std::string mic_track_id;
    std::string stream_id = "lumetta";
    bool mic_muted = false;
    // Zero means that no loud buffer has come yet.
    int64_t last_loud_ms = 0;
    bool speaking = false;
    int64_t last_level_post_ms = 0;

    // Each call makes a new heap object, which the receiver's destroy notify must delete. It is
    // weak because the pipeline holds its callbacks and Core holds the pipeline: a strong pointer
    // would close that circle and keep both alive.
    WeakCore* weak() { return new WeakCore(weak_from_this()); }

    // Tests closed twice: here, so that nothing is queued after close(), and again when the task
    // runs, as close() may come in between. The queued function holds a shared pointer to Core,
    // which is why tasks may capture a raw this.
    void post(std::function<void()> task) {
        if (closed) return;
        auto self = shared_from_this();
        options.post([self, task = std::move(task)] {
            if (!self->closed) task();
        });
    }

    void fail(std::string message) {
        post([this, message] {
            if (events.error) events.error(message);
        });
    }

    // Call with the mutex held. Deafening beats every stored volume, and a section without an
    // owner, or an owner without a volume, plays at 1.0. With owner "u1" for mid "2" and volume
    // 0.5 for "u1", mid "2" gives 0.5, or 0.0 while deafened.
    double volume_for(std::string const& mid) {
        if (deafened) return 0.0;
        auto owner = owners.find(mid);
        if (owner == owners.end()) return 1.0;
        auto v = volumes.find(owner->second);
        return v == volumes.end() ? 1.0 : v->second;
    }

    // Call with the mutex held, as on_pad_added can add a voice on another thread during the walk.
    void apply_volumes() {
        for (auto const& [mid, element] : volume_by_mid) g_object_set(element, "volume", volume_for(mid), nullptr);
    }

    // The order matters: the signal handlers, playback and the bus handler are all in place before
    // the pipeline starts, so no early event is lost and on_pad_added finds a mixer to link to.
    Result<void> build() {
        pipeline = gst_pipeline_new("voice-call");
        webrtc = make("webrtcbin", "webrtc");
        if (!pipeline || !webrtc) return make_error("GStreamer's webrtcbin is not installed");
        // With max-bundle all sections share one transport, so one ICE and DTLS connection carries
        // the whole call.
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        if (options.route.loopback_unit) {
            GObject* ice = nullptr;
            // ICE gathering normally leaves loopback addresses out, so for a unit on this machine
            // the address is added by hand. The getter hands over a reference, which is released
            // below. Without an agent, added stays FALSE and the build fails.
            g_object_get(webrtc, "ice-agent", &ice, nullptr);
            gboolean added = FALSE;
            if (ice) {
                g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
                g_object_unref(ice);
            }
            if (!added) return make_error("cannot offer the loopback address to a unit on this machine");
        }
        gst_bin_add(GST_BIN(pipeline), webrtc);
        // Capture and playback are replaced while the call runs (another device): the pipeline must
        // not run on a clock that leaves with one of them.
        GstClock* clock = gst_system_clock_obtain();
        gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
        gst_object_unref(clock);

        // Runs on a GStreamer thread. The mid is found through the m-line order of the offer; an
        // index beyond the recorded list leaves sdpMid empty, and sdpMLineIndex still names the
        // section.
        g_signal_connect_data(webrtc, "on-ice-candidate", reinterpret_cast<GCallback>(+[](GstElement*, guint mline, gchar* candidate, gpointer data) {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return;
            std::string mid;
            {
                std::lock_guard lock(self->mutex);
                if (mline < self->mids.size()) mid = self->mids[mline];
            }
            Json init{{"candidate", candidate}, {"sdpMid", mid}, {"sdpMLineIndex", mline}};
            std::string text = init.dump();
            // The raw pointer is enough, because post() keeps Core alive while the task waits.
            self->post([self = self.get(), text] {
                if (self->events.local_candidate) self->events.local_candidate(text);
            });
        }), weak(), free_weak_closure, GConnectFlags(0));
        // The notification itself carries no value, so the state is read back from the element at
        // that moment.
        g_signal_connect_data(webrtc, "notify::ice-connection-state", reinterpret_cast<GCallback>(+[](GstElement* e, GParamSpec*, gpointer data) {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return;
            GstWebRTCICEConnectionState state;
            g_object_get(e, "ice-connection-state", &state, nullptr);
            std::string name = ice_state_name(state);
            self->post([self = self.get(), name] {
                if (self->events.ice_state) self->events.ice_state(name);
            });
        }), weak(), free_weak_closure, GConnectFlags(0));
        g_signal_connect_data(webrtc, "notify::connection-state", reinterpret_cast<GCallback>(+[](GstElement* e, GParamSpec*, gpointer data) {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return;
            GstWebRTCPeerConnectionState state;
            g_object_get(e, "connection-state", &state, nullptr);
            std::string name = connection_state_name(state);
            self->post([self = self.get(), name] {
                if (self->events.connection_state) self->events.connection_state(name);
            });
        }), weak(), free_weak_closure, GConnectFlags(0));
        g_signal_connect_data(webrtc, "pad-added", reinterpret_cast<GCallback>(+[](GstElement*, GstPad* pad, gpointer data) {
            if (auto self = static_cast<WeakCore*>(data)->lock()) self->on_pad_added(pad);
        }), weak(), free_weak_closure, GConnectFlags(0));

        TRY(build_playback());

        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
        // Called on whichever thread posts the message. Errors are turned into an event, and every
        // message is then dropped, so none pile up on a bus that no main loop reads.
        gst_bus_set_sync_handler(bus, +[](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                if (auto self = static_cast<WeakCore*>(data)->lock()) {
                    GError* error = nullptr;
                    gst_message_parse_error(message, &error, nullptr);
                    std::string const detail = error ? error->message : "unknown error";
                    if (error) g_error_free(error);
                    self->fail(failure_text(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), detail));
                }
            }
            return GST_BUS_DROP;
        }, weak(), free_weak);
        gst_object_unref(bus);

        // Only an outright failure counts here. A live pipeline may answer that the change is
        // still going on or that it has no preroll, and errors after that come through the bus
        // handler.
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return make_error("the call's media pipeline did not start");
        return {};
    }

    // Silence keeps the mixer running, so that the far-end reference and the output never stall.
    Result<void> build_playback() {
        // Silence and the received voices go into the mixer, and a tee splits the result into the
        // speaker branch and, when asked for, a WAV branch. Each branch starts with a queue and so
        // runs on its own thread; a sink that blocks does not directly hold up the mixer.
        mixer = make("audiomixer", "mixer");
        GstElement* silence = make("audiotestsrc");
        GstElement* silence_caps = make("capsfilter");
        GstElement* mixed_caps = make("capsfilter");
        GstElement* tee = make("tee");
        GstElement* play_queue = make("queue");
        GstElement* play_convert = make("audioconvert");
        GstElement* play_resample = make("audioresample");
        GstElement* sink = make_speaker(options.route.output);
        if (!mixer || !silence || !silence_caps || !mixed_caps || !tee || !play_queue || !play_convert || !play_resample || !sink)
            return make_error("GStreamer's audio elements are not installed");
        // Live, so it produces at the pace of the clock. At 48000 Hz, 480 samples make a buffer of
        // 10 ms.
        g_object_set(silence, "wave", 4 /* silence */, "is-live", TRUE, "samplesperbuffer", 480, nullptr);
        GstCaps* raw = gst_caps_from_string(kRawCaps);
        g_object_set(silence_caps, "caps", raw, nullptr);
        // Fixing the format on both sides of the mixer gives the probe below mono floats, whatever
        // format the sound device wants; the converters in the speaker branch adapt it afterwards.
        g_object_set(mixed_caps, "caps", raw, nullptr);
        gst_caps_unref(raw);
        gst_bin_add_many(GST_BIN(pipeline), silence, silence_caps, mixer, mixed_caps, tee, play_queue, play_convert, play_resample,
                         sink, nullptr);
        if (!gst_element_link_many(silence, silence_caps, mixer, mixed_caps, tee, nullptr) ||
            !gst_element_link_many(tee, play_queue, play_convert, play_resample, sink, nullptr))
            return make_error("cannot link the call's playback");

        // What is played is the echo canceller's far end.
        GstPad* mixed = gst_element_get_static_pad(mixed_caps, "src");
        // Sees each mixed buffer on the streaming thread. The processor is copied out under the
        // lock and used without it, so echo work does not hold up volume or mute calls, and the
        // copy keeps it alive if close() drops it meanwhile. Until a microphone is added there is
        // none, and playback just passes.
        gst_pad_add_probe(mixed, GST_PAD_PROBE_TYPE_BUFFER, +[](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return GST_PAD_PROBE_OK;
            std::shared_ptr<MicProcessor> mic;
            {
                std::lock_guard lock(self->mutex);
                mic = self->mic;
            }
            if (!mic) return GST_PAD_PROBE_OK;
            GstMapInfo map;
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // The map's size is in bytes: 1920 bytes are 480 samples.
                mic->push_far_end(reinterpret_cast<float const*>(map.data), map.size / sizeof(float));
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        }, weak(), free_weak);
        gst_object_unref(mixed);

        if (options.route.test_sink_wav) {
            GstElement* q = make("queue");
            GstElement* convert = make("audioconvert");
            GstElement* caps16 = make("capsfilter");
            // close() looks this element up by name to end the stream.
            GstElement* wav = make("wavenc", "wavenc");
            GstElement* file = make("filesink", "wavfile");
            if (!q || !convert || !caps16 || !wav || !file) return make_error("GStreamer's WAV writer is not installed");
            GstCaps* s16 = gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1");
            g_object_set(caps16, "caps", s16, nullptr);
            gst_caps_unref(s16);
            // With sync off the file is written as data comes in; with async off this sink does
            // not make the pipeline's start wait for a first buffer.
            g_object_set(file, "location", options.route.test_sink_wav->c_str(), "sync", FALSE, "async", FALSE, nullptr);
            gst_bin_add_many(GST_BIN(pipeline), q, convert, caps16, wav, file, nullptr);
            if (!gst_element_link_many(tee, q, convert, caps16, wav, file, nullptr)) return make_error("cannot link the WAV writer");
        }
        return {};
    }

    // Connects a stream that webrtcbin has begun to receive, on webrtcbin's thread. The signal
    // also comes for the sink pad that add_microphone requests, which the direction test leaves
    // out.
    void on_pad_added(GstPad* pad) {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || closed) return;
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_object_get(pad, "transceiver", &transceiver, nullptr);
        gchar* mid_text = nullptr;
        // The mid links this pad to its section and through owners to a person. Without one the
        // key is an empty string, which is looked up like any other.
        if (transceiver) g_object_get(transceiver, "mid", &mid_text, nullptr);
        std::string mid = mid_text ? mid_text : "";
        g_free(mid_text);
        if (transceiver) gst_object_unref(transceiver);
        // Current caps are null before negotiation, and the query then gives the possible ones.
        // The media string points into the caps, so it is compared before they are released.
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        char const* media = caps && gst_caps_get_size(caps) ? gst_structure_get_string(gst_caps_get_structure(caps, 0), "media") : nullptr;
        bool const audio = media && std::string(media) == "audio";
        if (caps) gst_caps_unref(caps);

        if (!audio) {
            // Voice only: video is received and dropped.
            GstElement* sink = make("fakesink");
            // A source pad left unlinked answers its first buffer with a not-linked error, which
            // can stop the receiving elements before it. With async off, this late sink does not
            // wait for a preroll in a running pipeline.
            g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
            gst_bin_add(GST_BIN(pipeline), sink);
            gst_element_sync_state_with_parent(sink);
            GstPad* sinkpad = gst_element_get_static_pad(sink, "sink");
            gst_pad_link(pad, sinkpad);
            gst_object_unref(sinkpad);
            return;
        }
        GstElement* depay = make("rtpopusdepay");
        GstElement* dec = make("opusdec");
        GstElement* convert = make("audioconvert");
        GstElement* resample = make("audioresample");
        GstElement* caps_filter = make("capsfilter");
        GstElement* volume = make("volume");
        GstElement* queue = make("queue");
        if (!depay || !dec || !convert || !resample || !caps_filter || !volume || !queue) {
            fail("GStreamer's Opus decoder is not installed");
            return;
        }
        // Packet loss concealment: the decoder fills the gap of a lost packet with estimated
        // sound.
        g_object_set(dec, "plc", TRUE, nullptr);
        GstCaps* raw = gst_caps_from_string(kRawCaps);
        g_object_set(caps_filter, "caps", raw, nullptr);
        gst_caps_unref(raw);
        {
            // The volume is set and the element recorded under one lock. A volume change at the
            // same time is therefore either already seen by volume_for or finds the element in the
            // map.
            std::lock_guard lock(mutex);
            g_object_set(volume, "volume", volume_for(mid), nullptr);
            volume_by_mid[mid] = volume;
        }
        gst_bin_add_many(GST_BIN(pipeline), depay, dec, convert, resample, caps_filter, volume, queue, nullptr);
        gst_element_link_many(depay, dec, convert, resample, caps_filter, volume, queue, nullptr);
        // Each voice gets a mixer input of its own, and the mixer adds them up.
        GstPad* mixer_pad = gst_element_request_pad_simple(mixer, "sink_%u");
        GstPad* queue_src = gst_element_get_static_pad(queue, "src");
        gst_pad_link(queue_src, mixer_pad);
        gst_object_unref(queue_src);
        gst_object_unref(mixer_pad);
        // Started from the mixer's end backwards, and joined to webrtcbin's pad only afterwards,
        // so the first packet meets elements that already run.
        for (GstElement* e : {queue, volume, caps_filter, resample, convert, dec, depay}) gst_element_sync_state_with_parent(e);
        GstPad* depay_sink = gst_element_get_static_pad(depay, "sink");
        if (gst_pad_link(pad, depay_sink) != GST_PAD_LINK_OK) fail("cannot play a received voice");
        gst_object_unref(depay_sink);
    }

    // The capture restarts on another source; the chain and the published track stay.
    Result<void> replace_capture(std::optional<std::string> const& input) {
        // The lookup returns a reference of its own, so the element survives its removal from the
        // bin until the unref below.
        GstElement* old = gst_bin_get_by_name(GST_BIN(pipeline), "capture");
        if (!old) return {};  // nothing captured yet: the microphone opens on the new route
        GstPad* old_src = gst_element_get_static_pad(old, "src");
        // The sink pad that the old source fed; the new source is linked to the same one.
        GstPad* next = gst_pad_get_peer(old_src);
        // Stopping the source ends its streaming thread, so no buffer is on its way when the pads
        // are taken apart.
        gst_element_set_state(old, GST_STATE_NULL);
        if (next) gst_pad_unlink(old_src, next);
        gst_object_unref(old_src);
        gst_bin_remove(GST_BIN(pipeline), old);
        gst_object_unref(old);
        if (!next) return make_error("the microphone is not linked");
        GstElement* fresh = make_capture(input);
        Result<void> linked;
        if (!fresh) {
            linked = make_error("GStreamer's sound-server capture (pulsesrc) is not installed");
        } else {
            // The new source has the name "capture" too, so the next replacement finds it. A bin
            // refuses two elements of one name, which is why the old one has to be gone by now.
            gst_bin_add(GST_BIN(pipeline), fresh);
            GstPad* src = gst_element_get_static_pad(fresh, "src");
            if (gst_pad_link(src, next) != GST_PAD_LINK_OK || !gst_element_sync_state_with_parent(fresh))
                linked = make_error("the microphone did not start on the new input");
            gst_object_unref(src);
        }
        gst_object_unref(next);
        return linked;
    }

    // Playback moves to another sink between two buffers: the old sink leaves while nothing flows
    // into it, so its branch never sees an unlinked pad.
    Result<void> replace_speaker(std::optional<std::string> const& output) {
        GstElement* old = gst_bin_get_by_name(GST_BIN(pipeline), "speaker");
        if (!old) return make_error("the call has no sound output");
        GstPad* old_sink = gst_element_get_static_pad(old, "sink");
        GstPad* upstream = gst_pad_get_peer(old_sink);
        gst_object_unref(old_sink);
        gst_object_unref(old);
        if (!upstream) return make_error("the sound output is not linked");
        // Owned by the probe and deleted by its destroy notify. The output name is copied in,
        // because the probe may run after this method has returned.
        auto* swap = new std::pair<WeakCore, std::optional<std::string>>(weak_from_this(), output);
        // An idle probe runs at once on this thread if the pad is idle, or else later on the
        // streaming thread. Success from this method therefore means that the swap is arranged; a
        // sink that does not start is reported through fail().
        gst_pad_add_probe(upstream, GST_PAD_PROBE_TYPE_IDLE, +[](GstPad* pad, GstPadProbeInfo*, gpointer data) -> GstPadProbeReturn {
            auto* swap = static_cast<std::pair<WeakCore, std::optional<std::string>>*>(data);
            auto self = swap->first.lock();
            // The call may have ended before the pad became idle.
            if (!self || self->closed || !self->pipeline) return GST_PAD_PROBE_REMOVE;
            // Looked up again rather than carried along, since an earlier swap may have put
            // another sink here. It must leave the bin before its namesake is added.
            if (GstElement* old = gst_bin_get_by_name(GST_BIN(self->pipeline), "speaker")) {
                gst_element_set_state(old, GST_STATE_NULL);
                GstPad* sink = gst_element_get_static_pad(old, "sink");
                gst_pad_unlink(pad, sink);
                gst_object_unref(sink);
                gst_bin_remove(GST_BIN(self->pipeline), old);
                gst_object_unref(old);
            }
            GstElement* fresh = self->make_speaker(swap->second, true);
            bool ok = fresh != nullptr;
            if (fresh) {
                gst_bin_add(GST_BIN(self->pipeline), fresh);
                // It plays in step with the rest, which a sink started on its own would not.
                if (GstClock* clock = gst_pipeline_get_clock(GST_PIPELINE(self->pipeline))) {
                    gst_element_set_clock(fresh, clock);
                    gst_object_unref(clock);
                }
                // Running time is the clock's time minus the base time. With the pipeline's own
                // base time, buffer timestamps mean the same to this sink as to the rest.
                gst_element_set_base_time(fresh, gst_element_get_base_time(self->pipeline));
                GstPad* sink = gst_element_get_static_pad(fresh, "sink");
                ok = gst_pad_link(pad, sink) == GST_PAD_LINK_OK && gst_element_sync_state_with_parent(fresh);
                gst_object_unref(sink);
            }
            if (!ok) self->fail(failure_text("speaker", "it did not start on the new output"));
            // The swap is done once; removing the probe also lets the data flow again.
            return GST_PAD_PROBE_REMOVE;
        }, swap, +[](gpointer data) { delete static_cast<std::pair<WeakCore, std::optional<std::string>>*>(data); });
        gst_object_unref(upstream);
        return {};
    }

    // A configured test tone takes the place of the microphone; otherwise the named device is
    // opened, or the sound server's choice when there is no name. Null means the plugin is
    // missing. Both kinds are called "capture", the name replace_capture and failure_text go by.
    GstElement* make_capture(std::optional<std::string> const& input) {
        GstElement* source = nullptr;
        if (options.route.test_tone_hz) {
            source = make("audiotestsrc", "capture");
            if (source) g_object_set(source, "wave", 0, "freq", *options.route.test_tone_hz, "volume", 0.3, "is-live", TRUE,
                                     "samplesperbuffer", 480, nullptr);
        } else {
            source = make("pulsesrc", "capture");
            if (source && input) g_object_set(source, "device", input->c_str(), nullptr);
        }
        return source;
    }

    // The test tone decides about the output as well: with it, sound goes to a fakesink that still
    // follows the clock, so no sound server is needed. Without an output name the sound server
    // chooses the sink.
    GstElement* make_speaker(std::optional<std::string> const& output, bool running = false) {
        bool const headless = options.route.test_tone_hz.has_value();
        GstElement* sink = make(headless ? "fakesink" : "pulsesink", "speaker");
        if (!sink) return nullptr;
        // Added to a running pipeline, a sink must not wait for a preroll that a live pipeline never gives.
        if (running) g_object_set(sink, "async", FALSE, nullptr);
        if (headless)
            g_object_set(sink, "sync", TRUE, nullptr);
        else if (output)
            g_object_set(sink, "device", output->c_str(), nullptr);
        return sink;
    }

    // Touches only the side that differs from the stored route, output first; if the output fails,
    // the input is left as it is. The stored output changes only after the move has succeeded.
    Result<void> set_route(std::optional<std::string> const& input, std::optional<std::string> const& output) {
        // The test tone and the headless sink have no devices to move between.
        if (options.route.test_tone_hz) return {};
        if (output != options.route.output) {
            // The sound server moves a playing stream to a named sink itself, and a stream moved to
            // its default sink follows the default from then on. Only when it names no default is
            // the sink replaced: a sink added to the running pipeline can fall silent.
            GstElement* speaker = gst_bin_get_by_name(GST_BIN(pipeline), "speaker");
            // A named output is taken as it is. Without a name the present default is looked up,
            // provided there is a speaker element to move.
            std::optional<std::string> const target = output ? output : (speaker ? default_audio_output() : std::nullopt);
            if (target && speaker) {
                g_object_set(speaker, "device", target->c_str(), nullptr);
            } else if (auto replaced = replace_speaker(output); replaced.is_error()) {
                if (speaker) gst_object_unref(speaker);
                return replaced;
            }
            if (speaker) gst_object_unref(speaker);
            options.route.output = output;
        }
        if (input != options.route.input) {
            options.route.input = input;
            TRY(replace_capture(input));
        }
        return {};
    }

    // Each emission adds one section to the next offer, and a count of 0 adds none. The returned
    // transceiver is an extra reference, dropped at once because webrtcbin keeps its own.
    void add_transceivers(int count, char const* caps_text,
                          GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY) {
        GstCaps* caps = gst_caps_from_string(caps_text);
        for (int i = 0; i < count; ++i) {
            GstWebRTCRTPTransceiver* t = nullptr;
            g_signal_emit_by_name(webrtc, "add-transceiver", direction, caps, &t);
            if (t) gst_object_unref(t);
        }
        gst_caps_unref(caps);
    }

    // Builds the sending chain once per Core: a stored track id marks it as published, and a
    // second call is refused. The elements are added, linked, probed and joined to webrtcbin
    // before they start, so no audio gets past the processing and level probes.
    Result<void> add_microphone(std::string const& track_id) {
        {
            std::lock_guard lock(mutex);
            if (!mic_track_id.empty()) return make_error("the microphone is already published");
        }
        GstElement* source = make_capture(options.route.input);
        GstElement* convert = make("audioconvert");
        GstElement* resample = make("audioresample");
        GstElement* raw_caps = make("capsfilter");
        GstElement* chain_point = make("identity", "mic-chain");
        GstElement* volume = make("volume", "mic-volume");
        GstElement* convert2 = make("audioconvert");
        GstElement* enc = make("opusenc");
        GstElement* pay = make("rtpopuspay");
        if (!source || !convert || !resample || !raw_caps || !chain_point || !volume || !convert2 || !enc || !pay)
            return make_error(options.route.test_tone_hz ? "GStreamer's audio elements are not installed"
                                                         : "GStreamer's sound-server capture (pulsesrc) or Opus encoder is not installed");
        GstCaps* raw = gst_caps_from_string(kRawCaps);
        g_object_set(raw_caps, "caps", raw, nullptr);
        gst_caps_unref(raw);
        // DTX sends far fewer packets during silence. The bitrate is in bits per second.
        g_object_set(enc, "bitrate", kMicBitrate, "dtx", TRUE, "audio-type", 2048 /* voice */, nullptr);
        // A fixed stream id the offer names: the unit tells the sections of the one bundle apart by it.
        guint const ssrc = g_random_int_range(1, G_MAXINT32);
        // The same ssrc goes into the codec preferences below. If the two differed, the offer
        // would announce one stream and the packets would carry another.
        g_object_set(pay, "pt", 111, "ssrc", ssrc, nullptr);

        auto processor = std::make_shared<MicProcessor>(options.mic_settings);
        {
            std::lock_guard lock(mutex);
            mic = processor;
            mic_track_id = track_id;
            mic_volume = volume;
            // A mute that was set before the microphone existed is kept in mic_muted and takes
            // effect here.
            g_object_set(volume, "mute", mic_muted ? TRUE : FALSE, nullptr);
        }
        // Called without the mutex, so a handler that calls back into the peer does not block on
        // it. close() calls it again with null.
        if (options.on_chain) options.on_chain(processor);

        gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, raw_caps, chain_point, volume, convert2, enc, pay, nullptr);
        if (!gst_element_link_many(source, convert, resample, raw_caps, chain_point, volume, convert2, enc, pay, nullptr))
            return make_error("cannot link the microphone");

        GstPad* chain_pad = gst_element_get_static_pad(chain_point, "src");
        // The identity element changes nothing and gives the probe a fixed place before the volume
        // element. The processor therefore goes on receiving samples while muted, and the volume
        // element silences what is sent.
        gst_pad_add_probe(chain_pad, GST_PAD_PROBE_TYPE_BUFFER, +[](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return GST_PAD_PROBE_OK;
            self->process_capture(info);
            return GST_PAD_PROBE_OK;
        }, weak(), free_weak);
        gst_object_unref(chain_pad);

        // The payloader writes the level extension the offer names from each packet's level metadata.
        GstPad* pay_pad = gst_element_get_static_pad(enc, "src");
        // The metadata must be on the buffer before the payloader gets it, hence the encoder's
        // source pad.
        gst_pad_add_probe(pay_pad, GST_PAD_PROBE_TYPE_BUFFER, +[](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto self = static_cast<WeakCore*>(data)->lock();
            if (!self) return GST_PAD_PROBE_OK;
            self->mark_level(info);
            return GST_PAD_PROBE_OK;
        }, weak(), free_weak);
        gst_object_unref(pay_pad);

        // The requested pad comes with a transceiver, and the preferences and direction set on it
        // below go into the next offer.
        GstPad* webrtc_pad = gst_element_request_pad_simple(webrtc, "sink_%u");
        GstPad* rtp_src = gst_element_get_static_pad(pay, "src");
        bool const linked = gst_pad_link(rtp_src, webrtc_pad) == GST_PAD_LINK_OK;
        gst_object_unref(rtp_src);
        if (linked) {
            GstWebRTCRTPTransceiver* transceiver = nullptr;
            g_object_get(webrtc_pad, "transceiver", &transceiver, nullptr);
            if (transceiver) {
                // The offer names the level extension; the payloader takes it from these caps.
                // In the payloader's own form: (direction, URI, attributes), with voice activity on.
                GstCaps* preferences = gst_caps_from_string(kAudioCaps);
                gst_caps_set_simple(preferences, "ssrc", G_TYPE_UINT, ssrc, nullptr);
                GValue ext = G_VALUE_INIT;
                gst_value_array_init(&ext, 3);
                for (char const* part : {"", kAudioLevelUri, "vad=on"}) {
                    GValue text = G_VALUE_INIT;
                    g_value_init(&text, G_TYPE_STRING);
                    g_value_set_string(&text, part);
                    gst_value_array_append_and_take_value(&ext, &text);
                }
                // Both this call and the append above take over the value they are given, so
                // neither ext nor the texts are unset here.
                gst_structure_take_value(gst_caps_get_structure(preferences, 0), ("extmap-" + std::to_string(kAudioLevelId)).c_str(), &ext);
                g_object_set(transceiver, "codec-preferences", preferences, nullptr);
                gst_caps_unref(preferences);
                // Voices come in over the sections of add_receive_sections; this one only sends.
                g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
                gst_object_unref(transceiver);
            }
        }
        gst_object_unref(webrtc_pad);
        if (!linked) return make_error("cannot send the microphone");
        // Started from the payloader back to the source, so each element finds its downstream
        // neighbour already running when the first buffer comes.
        for (GstElement* e : {pay, enc, convert2, volume, chain_point, raw_caps, resample, convert, source})
            if (gst_element_sync_state_with_parent(e) == FALSE) return make_error("the microphone did not start");
        return {};
    }

    // Runs for each captured buffer on the capture thread. It processes the samples in place,
    // stores the level for mark_level and derives the own speaking state, taking the lock only for
    // short copies and updates and not during the processing.
    void process_capture(GstPadProbeInfo* info) {
        std::shared_ptr<MicProcessor> processor;
        bool muted;
        {
            std::lock_guard lock(mutex);
            processor = mic;
            muted = mic_muted;
        }
        if (!processor) return;
        // If the buffer is shared this returns a copy and gives up the old reference, so the
        // probe's pointer has to be replaced before the method can return.
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return;
        processor->process(reinterpret_cast<float*>(map.data), map.size / sizeof(float));
        gst_buffer_unmap(buffer, &map);
        float const rms = muted ? 0.0f : processor->output_rms();
        send_level = rms;
        // The own speaking state, with the page's thresholds and hold time.
        int64_t const now = steady_ms();
        bool changed = false;
        double level = 0;
        {
            std::lock_guard lock(mutex);
            if (rms > (speaking ? kSpeakingHold : kSpeakingOn)) last_loud_ms = now;
            // With the last loud buffer at 10000 ms the state stays on up to 10499 ms and goes off
            // at 10500 ms. The first test keeps the initial zero from counting as a loud buffer.
            bool const now_speaking = last_loud_ms && now - last_loud_ms < kSpeakingHoldMs;
            // Posts on each change and, while speaking, again once more than 1000 ms have passed,
            // so the display gets fresh levels without an event for each buffer.
            if (now_speaking != speaking || (now_speaking && now - last_level_post_ms > 1000)) {
                speaking = now_speaking;
                last_level_post_ms = now;
                changed = true;
                // An RMS of 0.03 gives 0.3, and from 0.1 upwards the level is 1.
                level = now_speaking ? std::min(1.0, double(rms) * 10) : 0.0;
                // Zero is what the end of speaking posts, but during the hold the RMS itself can
                // be zero, for instance just after muting. A small positive level keeps the two
                // apart.
                if (now_speaking && level <= 0) level = 0.01;
            }
        }
        // Posted after the lock is released, so a post function that runs its task at once does
        // not run it under the mutex.
        if (changed) post([this, level] {
            if (events.local_speaking) events.local_speaking(level);
        });
    }

    // The level of what each encoded packet carries (RFC 6464: voice flag and -dBov), as metadata for
    // the payloader's level extension.
    void mark_level(GstPadProbeInfo* info) {
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        float const rms = send_level;
        // An RMS of 1 gives 0, 0.1 gives 20 and 0.001 gives 60, so larger means quieter. Zero has
        // no logarithm and gets 127, the largest value the extension's seven bits can hold.
        double const dbov = rms > 0 ? -20.0 * std::log10(rms) : 127.0;
        // Clamped before the cast, as an RMS above 1 gives a negative number.
        auto const level = static_cast<guint8>(std::clamp(dbov, 0.0, 127.0));
        gst_buffer_add_audio_level_meta(buffer, level, rms > kSpeakingOn);
    }

    // Can be called more than once, as by the owner and then by the destructor; the exchange lets
    // just the first call through. It also sets closed before anything is taken down, so tasks
    // still queued do nothing.
    void close() {
        if (closed.exchange(true)) return;
        std::shared_ptr<MicProcessor> processor;
        {
            std::lock_guard lock(mutex);
            processor = std::move(mic);
            // The elements go away with the pipeline below, so a later apply_volumes must find an
            // empty map.
            volume_by_mid.clear();
        }
        // Tells the holder of the chain to let go of it; skipped when no microphone was added.
        if (processor && options.on_chain) options.on_chain(nullptr);
        if (!pipeline) return;
        if (options.route.test_sink_wav) {
            // The WAV header gets its sizes at the end of the stream.
            if (GstElement* wav = gst_bin_get_by_name(GST_BIN(pipeline), "wavenc")) {
                GstPad* pad = gst_element_get_static_pad(wav, "sink");
                // Sent straight to the encoder's sink pad, so it is handled on this thread and the
                // header is finished before the pipeline stops.
                gst_pad_send_event(pad, gst_event_new_eos());
                gst_object_unref(pad);
                gst_object_unref(wav);
            }
        }
        // The change to NULL stops the streaming threads, and it has to come before the last
        // reference is dropped, since elements must not be disposed of while running.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
        webrtc = nullptr;
    }
};

// Carries the caller's callback to webrtcbin's reply. Core is held weakly, so an open request does
// not keep a finished call alive.
struct OfferRequest {
    WeakCore core;
    std::function<void(Result<std::string>)> done;
};

// Tests whether the call is over where that matters and hands the work to Core. The destructor
// closes Core explicitly, since a queued task or a running callback may still hold a reference to
// it.
class GstPeer final : public MediaPeer {
public:
    explicit GstPeer(std::shared_ptr<Core> core) : m_core(std::move(core)) {}
    ~GstPeer() override { m_core->close(); }

    // Asynchronous: webrtcbin replies on its own thread, local_offer rewrites the text, and the
    // result is posted to done. When the call is closed before or during the request, done is not
    // called, so a caller must not wait for it without end.
    void create_offer(std::function<void(Result<std::string>)> done) override {
        if (m_core->closed) return;
        auto* request = new OfferRequest{m_core, std::move(done)};
        GstPromise* promise = gst_promise_new_with_change_func(
            +[](GstPromise* promise, gpointer data) {
                auto* request = static_cast<OfferRequest*>(data);
                auto core = request->core.lock();
                if (!core || core->closed) return;
                auto done = request->done;
                GstStructure const* reply = gst_promise_get_reply(promise);
                GstWebRTCSessionDescription* offer = nullptr;
                if (reply) gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
                if (!offer) {
                    core->post([done] { done(make_error("webrtcbin made no offer")); });
                    return;
                }
                gchar* text = gst_sdp_message_as_text(offer->sdp);
                gst_webrtc_session_description_free(offer);
                std::string track_id, stream_id;
                {
                    std::lock_guard lock(core->mutex);
                    track_id = core->mic_track_id;
                    stream_id = core->stream_id;
                }
                // Rewritten before it becomes the local description, so webrtcbin and the unit
                // work from the same text.
                std::string sdp = local_offer(text, track_id, stream_id);
                g_free(text);
                GstSDPMessage* message = nullptr;
                gst_sdp_message_new_from_text(sdp.c_str(), &message);
                // The description takes over message, which is freed together with it.
                GstWebRTCSessionDescription* local = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
                g_signal_emit_by_name(core->webrtc, "set-local-description", local, nullptr);
                gst_webrtc_session_description_free(local);
                {
                    std::lock_guard lock(core->mutex);
                    core->mids = mids_of(sdp);
                }
                core->post([done, sdp] { done(sdp); });
            },
            request, +[](gpointer data) { delete static_cast<OfferRequest*>(data); });
        g_signal_emit_by_name(m_core->webrtc, "create-offer", nullptr, promise);
    }

    // Blocks until webrtcbin has replied, so success means the answer has been applied. Do not
    // call it from a webrtcbin callback: the reply comes from that same thread, and the wait would
    // not end.
    Result<void> set_answer(std::string const& sdp) override {
        if (m_core->closed) return make_error("the call's media is closed");
        GstSDPMessage* message = nullptr;
        if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || !message)
            return make_error("the answer is not a session description");
        GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(m_core->webrtc, "set-remote-description", answer, promise);
        gst_webrtc_session_description_free(answer);
        GstPromiseResult const result = gst_promise_wait(promise);
        std::string error;
        // Any other result means the promise was interrupted or expired, so there is no reply to
        // read.
        if (result != GST_PROMISE_RESULT_REPLIED) {
            error = "webrtcbin did not take the answer";
        } else if (GstStructure const* reply = gst_promise_get_reply(promise)) {
            GError* e = nullptr;
            // A refusal comes as an "error" field in the reply; a reply without that field, or
            // none at all, counts as success.
            if (gst_structure_has_field(reply, "error")) {
                gst_structure_get(reply, "error", G_TYPE_ERROR, &e, nullptr);
                error = e ? e->message : "webrtcbin refused the answer";
                if (e) g_error_free(e);
            }
        }
        gst_promise_unref(promise);
        if (!error.empty()) return make_error(error);
        return {};
    }

    // The mid is not used, as webrtcbin's signal identifies the section by its m-line index.
    void add_remote_candidate(std::string const& candidate, std::string const&, int mline_index) override {
        if (m_core->closed) return;
        g_signal_emit_by_name(m_core->webrtc, "add-ice-candidate", static_cast<guint>(mline_index), candidate.c_str());
    }

    void add_receive_sections(int audio, int video) override {
        if (m_core->closed) return;
        m_core->add_transceivers(audio, kAudioCaps);
        m_core->add_transceivers(video, kVideoCaps);
    }

    void add_idle_section() override {
        if (m_core->closed) return;
        // Send-only with nothing attached: the unit never puts a track on it, and ICE runs over it.
        m_core->add_transceivers(1, kAudioCaps, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY);
    }

    // The map is replaced as a whole, so a section that is missing from the new one goes back to
    // volume 1.0.
    void set_section_owners(std::map<std::string, std::string> owners) override {
        std::lock_guard lock(m_core->mutex);
        m_core->owners = std::move(owners);
        m_core->apply_volumes();
    }

    Result<void> add_microphone(std::string const& track_id) override {
        if (m_core->closed) return make_error("the call's media is closed");
        return m_core->add_microphone(track_id);
    }

    // The wish is stored even when there is no microphone yet, and add_microphone applies it
    // later. Muting does not stop the capture, so unmuting needs no restart.
    void set_microphone_muted(bool muted) override {
        std::lock_guard lock(m_core->mutex);
        m_core->mic_muted = muted;
        if (m_core->mic_volume) g_object_set(m_core->mic_volume, "mute", muted ? TRUE : FALSE, nullptr);
    }

    void set_volume(std::string const& identity, double volume) override {
        std::lock_guard lock(m_core->mutex);
        m_core->volumes[identity] = volume;
        m_core->apply_volumes();
    }

    // The stored volumes are left alone, so they apply again when deafening ends.
    void set_deafened(bool deafened) override {
        std::lock_guard lock(m_core->mutex);
        m_core->deafened = deafened;
        m_core->apply_volumes();
    }

    Result<void> set_route(std::optional<std::string> const& input, std::optional<std::string> const& output) override {
        if (m_core->closed || !m_core->pipeline) return make_error("the call's media is closed");
        return m_core->set_route(input, output);
    }

    void stats(std::function<void(Json)> done) override;

    void close() override { m_core->close(); }

private:
    std::shared_ptr<Core> m_core;
};

struct StatsRequest {
    WeakCore core;
    std::function<void(Json)> done;
};

// The numbers the page's stats panel shows, out of webrtcbin's statistics report.
Json read_stats(GstStructure const* report) {
    // Counters are added up over all streams. Lost packets are signed, because duplicates can make
    // a stream's count negative.
    struct Sums {
        double rtt_ms = 0, jitter_ms = 0;
        guint64 bytes_sent = 0, bytes_received = 0, packets_received = 0;
        gint64 packets_lost = 0;
    } sums;
    // The report is a structure whose fields hold further structures, one per statistics object.
    // Fields of another kind are passed over, and TRUE continues the walk.
    gst_structure_foreach(report, +[](GQuark, GValue const* value, gpointer data) -> gboolean {
        auto* sums = static_cast<Sums*>(data);
        if (!GST_VALUE_HOLDS_STRUCTURE(value)) return TRUE;
        GstStructure const* s = gst_value_get_structure(value);
        GstWebRTCStatsType type;
        if (!gst_structure_get(s, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr)) return TRUE;
        guint64 u = 0;
        gint64 i = 0;
        double d = 0;
        unsigned ui = 0;
        int ii = 0;
        switch (type) {
            case GST_WEBRTC_STATS_INBOUND_RTP:
                if (gst_structure_get_uint64(s, "bytes-received", &u)) sums->bytes_received += u;
                if (gst_structure_get_uint64(s, "packets-received", &u)) sums->packets_received += u;
                // The count may be held as a 64-bit or a plain integer. A getter of the wrong type
                // returns false, so the second one is tried.
                if (gst_structure_get_int64(s, "packets-lost", &i)) sums->packets_lost += i;
                else if (gst_structure_get_int(s, "packets-lost", &ii)) sums->packets_lost += ii;
                // Jitter is given in seconds: 0.012 becomes 12 ms. The worst stream counts, as a
                // sum over streams would have no meaning.
                if (gst_structure_get_double(s, "jitter", &d)) sums->jitter_ms = std::max(sums->jitter_ms, d * 1000);
                break;
            case GST_WEBRTC_STATS_OUTBOUND_RTP:
                if (gst_structure_get_uint64(s, "bytes-sent", &u)) sums->bytes_sent += u;
                break;
            case GST_WEBRTC_STATS_REMOTE_INBOUND_RTP:
                // Also in seconds. With several reports the last one visited stays.
                if (gst_structure_get_double(s, "round-trip-time", &d)) sums->rtt_ms = d * 1000;
                break;
            default:
                break;
        }
        (void)ui;
        return TRUE;
    }, &sums);
    return {{"rttMs", sums.rtt_ms},          {"jitterMs", sums.jitter_ms},        {"packetsLost", sums.packets_lost},
            {"packetsReceived", sums.packets_received}, {"bytesSent", sums.bytes_sent}, {"bytesReceived", sums.bytes_received}};
}

// After close() this calls done at once, on the caller's thread, with an empty object. Otherwise
// the answer is put together on webrtcbin's thread and posted, and it is dropped if the call
// closes in the meantime.
void GstPeer::stats(std::function<void(Json)> done) {
    if (m_core->closed) {
        done(Json::object());
        return;
    }
    auto* request = new StatsRequest{m_core, std::move(done)};
    GstPromise* promise = gst_promise_new_with_change_func(
        +[](GstPromise* promise, gpointer data) {
            auto* request = static_cast<StatsRequest*>(data);
            auto core = request->core.lock();
            if (!core) return;
            GstStructure const* reply = gst_promise_get_reply(promise);
            Json out = reply ? read_stats(reply) : Json::object();
            std::shared_ptr<MicProcessor> processor;
            {
                std::lock_guard lock(core->mutex);
                processor = core->mic;
            }
            // Without a microphone the level reads -100 and the chain is an empty object, so both
            // members are present in each posted answer.
            out["inputLevelDb"] = processor ? processor->input_level_db() : -100.0;
            out["chain"] = processor ? processor->chain_stats() : Json::object();
            auto done = request->done;
            core->post([done, out] { done(out); });
        },
        request, +[](gpointer data) { delete static_cast<StatsRequest*>(data); });
    g_signal_emit_by_name(m_core->webrtc, "get-stats", nullptr, promise);
}

}  // namespace

// Looks the factories up without creating elements, so a missing plugin can be named before a call
// begins. The ICE and DTLS elements in the list are not made by this code but are needed by
// webrtcbin inside. Two missing ones give a text such as "GStreamer elements missing: nicesrc,
// nicesink".
std::optional<std::string> gst_engine_missing() {
    ensure_gst();
    std::string missing;
    for (char const* name : {"webrtcbin", "nicesrc", "nicesink", "dtlssrtpenc", "dtlssrtpdec", "opusenc", "opusdec", "rtpopuspay",
                             "rtpopusdepay", "audiomixer", "audioconvert", "audioresample", "volume", "audiotestsrc", "pulsesrc",
                             "pulsesink"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (!factory) {
            missing += missing.empty() ? "" : ", ";
            missing += name;
            continue;
        }
        gst_object_unref(factory);
    }
    if (missing.empty()) return std::nullopt;
    return "GStreamer elements missing: " + missing;
}

// Returns a peer even when the pipeline could not be built; the reason then comes through the
// error event. Events and options have to be in Core before build(), which uses the route and
// connects callbacks that may post.
std::unique_ptr<MediaPeer> make_gst_peer(MediaPeer::Events events, GstPeerOptions options) {
    ensure_gst();
    auto core = std::make_shared<Core>();
    core->events = std::move(events);
    core->options = std::move(options);
    auto peer = std::make_unique<GstPeer>(core);
    if (auto built = core->build(); built.is_error()) {
        core->fail(built.error());
    }
    return peer;
}

}  // namespace lumetta::voice
