#pragma once

#include <memory>

#include "stages.h"

namespace mic {

// The engines this system ships behind the stage interfaces: RNNoise as noise canceller and speech
// detector, and the WebRTC audio processing module.
std::unique_ptr<NoiseCancellerFactory> make_rnnoise_factory();
std::unique_ptr<SpeechDetectorFactory> make_rnnoise_detector_factory();
std::unique_ptr<ProcessingModuleFactory> make_builtin_processing_factory();

}  // namespace mic
