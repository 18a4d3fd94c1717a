#pragma once

#include <cstddef>
#include <cstdint>

namespace mic {

// Downward expander: lowers the level between words, holding open 120 ms after the level drops.
class Gate {
public:
    struct Params {
        float threshold_db = -45;
        float floor_db = -30;
        float ratio = 4;
    };

    void reset() { m_gain = 1, m_hold_ms = 0; }
    // Processes an interleaved frame of n samples per channel; answers the frame's lowest gain.
    double process(float* frame, size_t n, size_t channels, uint32_t rate, Params const& params);

private:
    double m_gain = 1;
    double m_hold_ms = 0;
};

// Peak limiter with a -1 dBFS ceiling.
class Limiter {
public:
    static constexpr float kCeiling = 0.8912509f;

    void reset() { m_gain = 1; }
    double process(float* frame, size_t n, size_t channels, uint32_t rate);

private:
    double m_gain = 1;
};

}  // namespace mic
