#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "click_suppressor.h"
#include "cpu_guard.h"
#include "dynamics.h"
#include "levels.h"
#include "settings.h"
#include "stages.h"
#include "stats.h"
#include "voice_activity.h"

namespace mic {

inline constexpr size_t kBlock = 128;

// The engines a chain uses; tests swap in failing or scripted ones.
struct ChainDeps {
    std::unique_ptr<NoiseCancellerFactory> canceller_factory;
    std::unique_ptr<SpeechDetectorFactory> detector_factory;
    std::unique_ptr<ProcessingModuleFactory> processing_factory;
    std::unique_ptr<Clock> clock;
};

ChainDeps default_deps();

// Receives every processed frame.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void on_frame(std::vector<float>&& frame, uint32_t rate, size_t channels, bool sending) = 0;
};

// Gathers 128-sample blocks into 10 ms frames, runs the stages on each frame, cuts the result back into blocks.
class Chain {
public:
    static bool valid_rate(uint32_t rate) { return rate >= 8000 && rate <= 192000 && rate % 100 == 0; }
    // None for a refused rate.
    static std::unique_ptr<Chain> create(uint32_t rate, ChainDeps deps = default_deps());

    bool apply_setting(int id, double value) { return m_settings.apply(id, value); }
    double stat(int id) const;
    double poll_event() { return m_events.poll(); }
    uint64_t settings_generation() const { return m_settings.generation(); }

    // `render` is the far-end block or null; all blocks are kBlock samples.
    void process_block(float const* input, float const* render, float* output);
    void report_block_time_us(double microseconds);

    size_t frame_length() const { return m_frame; }

    // Frames move between the pool and the sinks so that nothing is allocated once running.
    std::vector<float> take_buffer();
    void return_buffer(std::vector<float>&& buffer);
    void append_output(float const* samples, size_t count);

private:
    Chain(uint32_t rate, ChainDeps deps);

    void run_frame(float const* input);
    void push_far_end();
    void reload_settings();
    void on_format_change();
    void measure_input(float const* frame);
    void run_detector(bool needed);
    void run_click_suppressor(float* frame, bool has_p, double p);
    void run_noise_canceller(float* frame);
    void run_processing_module(float* frame);
    bool send_decision(float* frame);
    void trip_canceller(ErrorCode code);
    void on_canceller_guard(CpuGuard::Verdict verdict);
    void drop_session();
    void raise(EventKind kind, uint32_t payload) { m_events.raise(kind, payload); }
    void fail(ErrorCode code);

    ProcessingConfig processing_config() const;

    uint32_t m_rate;
    size_t m_channels = 1;
    size_t m_frame;
    ChainDeps m_deps;
    SharedSettings m_settings;
    SettingValues m_snap;
    AgcGroup m_agc;
    uint64_t m_snap_generation = 0;
    bool m_agc_invalid = false;
    Stats m_stats;
    EventRing m_events;

    // Rings: linear buffers whose consumed front is moved down after each block.
    std::vector<float> m_input;
    size_t m_input_size = 0;
    std::vector<float> m_far;
    size_t m_far_size = 0;
    bool m_far_seen = false;
    std::vector<float> m_output;
    size_t m_output_size = 0;
    std::vector<std::vector<float>> m_pool;
    std::vector<std::unique_ptr<FrameSink>> m_sinks;
    std::vector<float> m_zeros;
    std::vector<float> m_mono;
    std::vector<float> m_module_mono;  // the processing module's own mix, so step 7's mix stays for the decision

    uint32_t m_last_rate = 0;
    size_t m_last_channels = 0;
    LevelMeter m_input_meter;
    LevelMeter m_output_meter;
    bool m_no_input = false;
    std::vector<bool> m_reported_modes;
    uint64_t m_frame_count = 0;

    // Speech detector.
    enum class DetectorState { None, Active, Failed };
    DetectorState m_detector_state = DetectorState::None;
    std::unique_ptr<SpeechDetector> m_detector;
    CpuGuard m_detector_guard{5000, 100, 1};
    std::optional<float> m_probability;

    ClickSuppressor m_click;
    std::vector<float> m_pending;
    bool m_has_pending = false;
    ClickSuppressor::Analysis m_pending_analysis;

    // Noise canceller session.
    std::unique_ptr<NoiseCanceller> m_session;
    uint32_t m_session_rate = 0;
    size_t m_session_channels = 0;
    size_t m_session_length = 0;
    std::vector<int16_t> m_work;
    uint64_t m_sessions_created = 0;
    CpuGuard m_canceller_guard{9000, 100, 3};
    double m_residual_smoothed = 1;
    double m_residual_gain = 1;

    // Processing module.
    std::unique_ptr<ProcessingModule> m_module;
    ProcessingConfig m_module_config;
    uint64_t m_frames_since_config = 0;
    uint64_t m_module_successes = 0;
    std::optional<uint32_t> m_given_delay;

    Gate m_gate;
    Limiter m_limiter;
    SendDecision m_send;
};

}  // namespace mic
