/*
 * Makes repeatable test input, drives a Chain with it and takes its events apart. A test builds a
 * signal with sine or Noise, passes it to run_blocks, then collects the queued events with
 * drain_events and splits each one into kind and payload.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mic_chain.h"

namespace mic::testing {

inline std::vector<float> sine(size_t n, double hz, double amplitude, uint32_t rate, size_t offset = 0) {
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i + offset) / rate));
    return out;
}

// Deterministic white noise in [-amplitude, amplitude].
class Noise {
public:
    explicit Noise(uint32_t seed = 1) : m_state(seed) {}
    float next(float amplitude) {
        // Wraps modulo 2^32. The top 24 bits, divided by 2^23 and less 1, give -1 up to just under
        // 1.
        m_state = m_state * 1664525u + 1013904223u;
        return amplitude * (static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f);
    }

private:
    uint32_t m_state;
};

// Feeds a signal through the chain block by block and collects the output.
inline std::vector<float> run_blocks(Chain& chain, std::vector<float> const& input,
                                     std::vector<float> const* render = nullptr) {
    std::vector<float> out(input.size() / kBlock * kBlock);
    for (size_t b = 0; b + kBlock <= input.size(); b += kBlock)
        chain.process_block(input.data() + b, render ? render->data() + b : nullptr, out.data() + b);
    return out;
}

inline std::vector<double> drain_events(Chain& chain) {
    std::vector<double> events;
    for (double e = chain.poll_event(); e != 0; e = chain.poll_event()) events.push_back(e);
    return events;
}

// An event is a 64-bit integer carried in a double: kind in the upper 32 bits, payload in the
// lower.
inline uint32_t event_kind(double e) { return static_cast<uint32_t>(static_cast<uint64_t>(e) >> 32); }
inline uint32_t event_payload(double e) { return static_cast<uint32_t>(static_cast<uint64_t>(e)); }

}  // namespace mic::testing
