/*
 * Controls level with one smoothed gain per processor, shared by all channels so that their
 * balance stays as it was. The gate picks a target for each quarter of a frame from its mean
 * level; the limiter picks one per sample from its peak. Both move towards the target
 * exponentially and keep the gain between calls, so frames must arrive in order.
 */
#include "dynamics.h"

#include <algorithm>
#include <cmath>

#include "levels.h"

namespace mic {

double Gate::process(float* frame, size_t n, size_t channels, uint32_t rate, Params const& params) {
    double const threshold = params.threshold_db;
    double const ratio = std::clamp<double>(params.ratio, 1, 20);
    double const floor_db = std::min<double>(params.floor_db, 0);
    // Per-sample smoothing factors: the gain opens with a time constant of about 0.87 ms and
    // closes with one of about 87 ms.
    double const opening = std::exp(-1.0 / (rate * 0.000869565));
    double const closing = std::exp(-1.0 / (rate * 0.0869565));
    double lowest = m_gain;
    for (size_t k = 0; k < 4; ++k) {
        size_t const begin = sub_begin(n, k), end = sub_begin(n, k + 1);
        double sum = 0;
        for (size_t i = begin * channels; i < end * channels; ++i) sum += static_cast<double>(frame[i]) * frame[i];
        double const count = static_cast<double>((end - begin) * channels);
        double const level = std::clamp(10.0 * std::log10(std::max(count > 0 ? sum / count : 0.0, 1e-12)), -100.0, 0.0);
        double target_db = 0;
        if (level >= threshold) {
            m_hold_ms = 120;
        } else {
            // Within 3 dB below the threshold the hold stands still and the target stays at unity.
            // Further down, 48 sub-blocks of 2.5 ms use up the 120 ms. With threshold -45, ratio 4
            // and floor -30, a level of -50 gives -15 dB, while -60 would give -45 and stops at
            // -30.
            if (level < threshold - 3) m_hold_ms = std::max(m_hold_ms - 2.5, 0.0);
            if (level < threshold - 3 && m_hold_ms <= 0)
                target_db = std::max((ratio - 1) * (level - threshold), floor_db);
        }
        double const target = std::pow(10.0, target_db / 20.0);
        for (size_t i = begin; i < end; ++i) {
            double const c = target > m_gain ? opening : closing;
            m_gain += (target - m_gain) * (1 - c);
            lowest = std::min(lowest, m_gain);
            if (m_gain < 0.99995)
                for (size_t ch = 0; ch < channels; ++ch) frame[i * channels + ch] *= static_cast<float>(m_gain);
        }
    }
    // The exponential approach would otherwise stay just short of 1.
    if (m_gain > 0.99995) m_gain = 1;
    return lowest;
}

double Limiter::process(float* frame, size_t n, size_t channels, uint32_t rate) {
    // Time constants of about 0.1 ms down and 43 ms up.
    double const attack = std::exp(-1.0 / (rate * 0.0001));
    double const release = std::exp(-1.0 / (rate * 0.0434782617));
    double lowest = m_gain;
    for (size_t i = 0; i < n; ++i) {
        float* x = frame + i * channels;
        double peak = 0;
        for (size_t ch = 0; ch < channels; ++ch) peak = std::max(peak, static_cast<double>(std::fabs(x[ch])));
        double const target = peak > kCeiling ? kCeiling / peak : 1.0;
        double const c = target < m_gain ? attack : release;
        m_gain += (target - m_gain) * (1 - c);
        if (m_gain > 0.9999 && target == 1.0) m_gain = 1;
        lowest = std::min(lowest, m_gain);
        // The clamp holds the ceiling while the gain is still falling: at 48 kHz a sudden peak of
        // 1.5 moves the gain from 1 to about 0.92, which alone would leave 1.39.
        if (peak > kCeiling || m_gain < 1)
            for (size_t ch = 0; ch < channels; ++ch)
                x[ch] = std::clamp(static_cast<float>(m_gain * x[ch]), -kCeiling, kCeiling);
    }
    return lowest;
}

}  // namespace mic
