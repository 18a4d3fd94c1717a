#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "spectral_suppressor.h"
#include "stages.h"

namespace mic {

// Second-order high-pass at 80 Hz against rumble and DC.
class HighPassFilter {
public:
    explicit HighPassFilter(uint32_t rate);
    void reset() { m_x1 = m_x2 = m_y1 = m_y2 = 0; }
    void process(float* samples, size_t n);

private:
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Normalised-LMS echo canceller over a 16 ms echo path after the configured stream delay.
class EchoCanceller {
public:
    EchoCanceller(uint32_t rate, size_t frame_length);
    void reset();
    void set_delay_ms(uint32_t delay_ms) { m_delay = static_cast<size_t>(delay_ms) * m_rate / 1000; }
    void push_render(float const* samples, size_t n);
    void process(float* capture, size_t n);
    EchoStatistics statistics(uint32_t delay_ms) const;

private:
    uint32_t m_rate;
    size_t m_taps;
    size_t m_delay = 0;
    size_t m_size;                 // ring length in samples
    std::vector<float> m_weights;  // m_weights[t]: echo path at m_taps - 1 - t samples of lag
    std::vector<float> m_history;  // render ring, stored twice over; newest at m_head - 1
    size_t m_head = 0;
    double m_render_power = 0;  // running sums over the statistics window
    double m_capture_power = 0;
    double m_error_power = 0;
};

// Adaptive digital gain towards a speech level below the headroom, limited by the output noise level.
class GainController {
public:
    explicit GainController(ProcessingConfig const& config) { configure(config); }
    void configure(ProcessingConfig const& config);
    void process(float* samples, size_t n);

private:
    ProcessingConfig m_config;
    bool m_started = false;
    double m_gain_db = 0;
    double m_speech_db = -40;
    double m_noise_db = -70;
};

class BuiltinProcessor final : public ProcessingModule {
public:
    BuiltinProcessor(uint32_t rate, ProcessingConfig const& config);

    uint32_t rate() const override { return m_rate; }
    size_t frame_length() const override { return m_frame; }
    void reconfigure(ProcessingConfig const& config) override;
    void set_stream_delay_ms(uint32_t delay_ms) override;
    void analyze_render(float const* samples, size_t count) override;
    bool process_capture(float* samples, size_t count) override;
    EchoStatistics statistics() const override { return m_echo.statistics(m_delay_ms); }

private:
    uint32_t m_rate;
    size_t m_frame;
    ProcessingConfig m_config;
    uint32_t m_delay_ms = 0;
    HighPassFilter m_high_pass;
    EchoCanceller m_echo;
    SpectralSuppressor m_suppressor;
    GainController m_gain;
};

class BuiltinProcessingFactory final : public ProcessingModuleFactory {
public:
    std::unique_ptr<ProcessingModule> create(uint32_t rate, ProcessingConfig const& config) override;
};

}  // namespace mic
