#pragma once

#include "media_peer.h"
#include "mic_processor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumetta::voice {

// Where the call's sound comes from and goes to.
struct AudioRoute {
    std::optional<std::string> input;   // a sound-server source name, or the default
    std::optional<std::string> output;  // a sound-server sink name, or the default
    // The unit is on this machine's loopback address, which ICE would otherwise never offer.
    bool loopback_unit = false;
    // Test-only: a sine of this frequency instead of the sound server, and no sound-server output.
    std::optional<double> test_tone_hz;
    // Test-only: the mixed playback also written to this WAV file.
    std::optional<std::string> test_sink_wav;
};

struct GstPeerOptions {
    AudioRoute route;
    std::map<int, double> mic_settings;
    // Runs a task on the session's executor; every event goes through it.
    std::function<void(std::function<void()>)> post;
    // Receives the live microphone chain while capturing (null when it stops), for settings and stats.
    std::function<void(std::shared_ptr<MicProcessor>)> on_chain;
};

// The peer connection over GStreamer's webrtcbin (libnice, DTLS-SRTP, Opus).
std::unique_ptr<MediaPeer> make_gst_peer(MediaPeer::Events events, GstPeerOptions options);

// Null when every element the engine needs is installed, else what is missing.
std::optional<std::string> gst_engine_missing();

}  // namespace lumetta::voice
