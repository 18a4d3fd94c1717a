#pragma once

// The replaceable engines of the chain: each sits behind a small interface so a better one can take its place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "settings.h"

namespace mic {

// A neural-style denoiser working on 16-bit-scaled mono frames.
class NoiseCanceller {
public:
    virtual ~NoiseCanceller() = default;
    virtual bool process(int16_t* samples, size_t count) = 0;
    virtual std::optional<float> voice_probability() const = 0;
};

class NoiseCancellerFactory {
public:
    virtual ~NoiseCancellerFactory() = default;
    virtual std::unique_ptr<NoiseCanceller> create(uint32_t rate, size_t frame_length) = 0;
    // True when the factory handles an overuse itself by falling back to another backend.
    virtual bool on_cpu_overuse() { return false; }
    // A fallback reason 1 to 5 once it happened.
    virtual std::optional<uint32_t> take_report() { return std::nullopt; }
};

// Gives each frame a voice probability 0..1; nullopt is a failure.
class SpeechDetector {
public:
    virtual ~SpeechDetector() = default;
    virtual std::optional<float> probability(float const* mono, size_t count) = 0;
};

class SpeechDetectorFactory {
public:
    virtual ~SpeechDetectorFactory() = default;
    virtual std::unique_ptr<SpeechDetector> create(uint32_t rate) = 0;
};

// What the chain asks of the echo / noise / gain processing module.
struct ProcessingConfig {
    bool echo_cancellation = true;
    bool noise_suppression = true;
    uint32_t noise_suppression_level = 2;  // 0 low .. 3 very high
    bool high_pass_filter = true;
    bool gain_control = true;
    bool adaptive_digital = true;
    float fixed_gain_db = 0;
    float headroom_db = 5;
    float max_gain_db = 50;
    float initial_gain_db = 15;
    float max_gain_change_db_per_second = 6;
    float max_output_noise_level_dbfs = -50;

    bool operator==(ProcessingConfig const&) const = default;
};

struct EchoStatistics {
    std::optional<double> erl_db;
    std::optional<double> erle_db;
    std::optional<double> delay_ms;
};

class ProcessingModule {
public:
    virtual ~ProcessingModule() = default;
    virtual uint32_t rate() const = 0;
    virtual size_t frame_length() const = 0;
    // Applies a changed configuration, re-initialising only the parts that changed.
    virtual void reconfigure(ProcessingConfig const& config) = 0;
    virtual void set_stream_delay_ms(uint32_t delay_ms) = 0;
    // The far-end frame, the echo reference.
    virtual void analyze_render(float const* samples, size_t count) = 0;
    // Processes one mono capture frame in place; false when the format is refused.
    virtual bool process_capture(float* samples, size_t count) = 0;
    virtual EchoStatistics statistics() const = 0;
};

class ProcessingModuleFactory {
public:
    virtual ~ProcessingModuleFactory() = default;
    virtual std::unique_ptr<ProcessingModule> create(uint32_t rate, ProcessingConfig const& config) = 0;
};

}  // namespace mic
