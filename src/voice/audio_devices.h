#pragma once

#include "../lib/json.h"

namespace lumetta::voice {

// The sound server's sources and sinks ({inputs: [{id, label}], outputs: [...]}), through GStreamer's
// device monitor; a source that only mirrors a sink's output is not offered as a microphone.
Json list_audio_devices();

}  // namespace lumetta::voice
