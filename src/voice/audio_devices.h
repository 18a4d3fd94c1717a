#pragma once

#include "../lib/json.h"

#include <optional>
#include <string>

namespace lumetta::voice {

// The sound server's sources and sinks ({inputs: [{id, label}], outputs: [...]}), through GStreamer's
// device monitor; a source that only mirrors a sink's output is not offered as a microphone.
Json list_audio_devices();

// The sound server's name of its default sink, if it says which one that is.
std::optional<std::string> default_audio_output();

}  // namespace lumetta::voice
