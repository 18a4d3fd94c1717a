#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mic {

// Removes mouse clicks (whole band) and keystroke bursts (above about 1.5 kHz), deciding per 2.5 ms sub-block.
class ClickSuppressor {
public:
    struct SubBlock {
        double power = 0;     // P: mean square
        double peak = 0;      // A: max |x|
        double diff = 0;      // D: high-frequency share
        double periodic = 0;  // R: normalised autocorrelation peak at voice pitch lags
    };
    struct Analysis {
        bool has_probability = false;
        double probability = 0;
        std::array<SubBlock, 4> sub{};
    };

    void configure(uint32_t rate, size_t channels, size_t frame_length);
    void reset();

    // Feeds the analysis history; call once per arriving frame, in order.
    Analysis analyze(float const* mono, size_t n, bool has_probability, double probability);
    // Runs the sub-block decisions for the frame being output.
    void decide(Analysis const& current, Analysis const* lookahead, uint32_t depth_percent);
    // Applies the decided gains to an interleaved frame.
    void apply(float* frame, size_t n);

    double lowest_gain() const { return m_lowest_gain; }
    uint64_t events() const { return m_events; }
    bool idle() const { return !m_click.active && !m_burst.active && m_smooth_click >= 1.0 && m_smooth_burst >= 1.0; }

private:
    struct Lookup;
    bool click_tests_pass(Lookup const& look, int k, double crest) const;

    uint32_t m_rate = 0;
    size_t m_channels = 1;
    size_t m_frame = 0;
    size_t m_decimation = 1;
    double m_analysis_rate = 0;
    size_t m_history_cap = 0;
    std::vector<float> m_history;  // circular, newest at m_history_head - 1
    size_t m_history_head = 0;
    size_t m_history_count = 0;
    std::vector<float> m_window;  // scratch, linear copy of the newest history samples
    double m_dec_sum = 0;
    size_t m_dec_count = 0;
    float m_last_sample = 0;

    double m_floor = 1e-10;
    bool m_floor_set = false;
    std::array<double, 8> m_powers{};  // [0] is the most recent sub-block
    double m_prev_diff = 0;
    uint64_t m_since_voiced = UINT64_MAX / 2;

    struct Click {
        bool active = false;
        int count = 0;
        double peak = 0;
        double gain = 1;
    } m_click;
    struct Burst {
        bool active = false;
        int count = 0;
        double gain = 1;
    } m_burst;

    std::array<double, 4> m_click_gain{};
    std::array<double, 4> m_burst_gain{};
    std::array<bool, 4> m_fast_release{};
    double m_smooth_click = 1;
    double m_smooth_burst = 1;
    double m_lowest_gain = 1;
    std::vector<double> m_lowpass;
    uint64_t m_events = 0;
};

}  // namespace mic
