#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace mic {

// dBFS of a mean square, clamped to -100..0; silence and empty input read -100.
inline double mean_square_dbfs(double mean_square) {
    if (!(mean_square > 0.0)) return -100.0;
    return std::clamp(10.0 * std::log10(mean_square), -100.0, 0.0);
}

inline double rms_dbfs(float const* samples, size_t count) {
    if (count == 0) return -100.0;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return mean_square_dbfs(sum / static_cast<double>(count));
}

// How gains are published: 20*log10 with a floor, so a zero gain stays finite.
inline double gain_db(double gain) { return 20.0 * std::log10(std::max(gain, 0.000001)); }

// Mean of the last 20 levels; -100 while empty.
class LevelMeter {
public:
    static constexpr size_t kLength = 20;

    void push(double level) {
        m_values[m_next] = level;
        m_next = (m_next + 1) % kLength;
        m_count = std::min(m_count + 1, kLength);
    }
    bool full() const { return m_count == kLength; }
    double average() const {
        if (m_count == 0) return -100.0;
        double sum = 0.0;
        for (size_t i = 0; i < m_count; ++i) sum += m_values[i];
        return sum / static_cast<double>(m_count);
    }

private:
    std::array<double, kLength> m_values{};
    size_t m_next = 0;
    size_t m_count = 0;
};

// Sub-block k of a frame of n samples covers [sub_begin(n, k), sub_begin(n, k + 1)).
inline size_t sub_begin(size_t n, size_t k) { return n * k / 4; }

}  // namespace mic
