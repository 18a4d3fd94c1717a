/*
 * Suppresses steady noise in place, one hop at a time. Each call joins the previous hop to the new
 * one, windows and transforms the pair, scales each frequency bin by a gain from its estimated
 * signal-to-noise ratio, and overlap-adds the result. Noise and clean-power estimates carry over
 * between calls, so hops must arrive in order, with reset() at a break in the stream. The return
 * value is a speech likelihood from 0 to 1.
 */
#include "spectral_suppressor.h"

#include <algorithm>
#include <cmath>

namespace mic {

SpectralSuppressor::SpectralSuppressor(size_t hop, uint32_t rate, float silence_power)
    : m_hop(hop), m_silence_power(silence_power), m_fft(next_power_of_two(2 * hop)) {
    size_t const length = 2 * hop;
    m_window.resize(length);
    // sqrt-Hann on analysis and synthesis sums to one at half overlap.
    for (size_t i = 0; i < length; ++i)
        m_window[i] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / length)));
    m_spectrum.resize(m_fft.size());
    size_t const bins = m_fft.size() / 2 + 1;
    m_noise.assign(bins, 0.0f);
    m_clean.assign(bins, 0.0f);
    double const bin_hz = static_cast<double>(rate) / static_cast<double>(m_fft.size());
    // With a hop of 480 at 48000 Hz the transform has 1024 points and bins are 46.875 Hz wide, so
    // the band is bins 6 to 72. The lower limit of 1 keeps the constant offset out.
    m_band_low = std::max<size_t>(1, static_cast<size_t>(300.0 / bin_hz));
    m_band_high = std::min(bins - 1, static_cast<size_t>(3400.0 / bin_hz));
    reset();
}

void SpectralSuppressor::reset() {
    m_previous.assign(m_hop, 0.0f);
    m_overlap.assign(m_hop, 0.0f);
    std::fill(m_noise.begin(), m_noise.end(), 0.0f);
    std::fill(m_clean.begin(), m_clean.end(), 0.0f);
    m_frames = 0;
}

float SpectralSuppressor::process(float* samples, float gain_floor) {
    size_t const length = 2 * m_hop;
    size_t const size = m_fft.size();
    size_t const bins = size / 2 + 1;
    double mean_square = 0;
    for (size_t i = 0; i < m_hop; ++i) mean_square += static_cast<double>(samples[i]) * samples[i];
    mean_square /= static_cast<double>(m_hop);

    for (size_t i = 0; i < m_hop; ++i) m_spectrum[i] = m_previous[i] * m_window[i];
    for (size_t i = 0; i < m_hop; ++i) m_spectrum[m_hop + i] = samples[i] * m_window[m_hop + i];
    for (size_t i = length; i < size; ++i) m_spectrum[i] = 0.0f;
    std::copy(samples, samples + m_hop, m_previous.begin());
    m_fft.forward(m_spectrum.data());

    ++m_frames;
    double band_power = 0, band_noise = 0;
    for (size_t k = 0; k < bins; ++k) {
        float const power = std::norm(m_spectrum[k]);
        float& noise = m_noise[k];
        if (m_frames <= 10) {
            noise += (power - noise) / static_cast<float>(m_frames);  // the first 100 ms learn the noise
        } else if (power < 3.0f * noise) {
            // Within noise's own spread: follow its mean over about 200 ms.
            noise += 0.05f * (power - noise);
        } else {
            // Likely voice: let the estimate creep up only slowly (about 2 dB per second).
            noise *= 1.005f;
        }
        float const n = std::max(noise, 1e-12f);
        float const posterior = power / n;
        // Leans on the last frame's clean power, which steadies the gain but opens it gradually:
        // with n = 1, power 11 and no history, prior is 0.2 and gain about 0.17.
        float const prior = 0.98f * m_clean[k] / n + 0.02f * std::max(posterior - 1.0f, 0.0f);
        float const gain = std::max(prior / (1.0f + prior), gain_floor);
        m_clean[k] = gain * gain * power;
        m_spectrum[k] *= gain;
        // The mirrored half must stay conjugate for the inverse to be real; bins 0 and size / 2
        // have no partner.
        if (k > 0 && k < size / 2) m_spectrum[size - k] = std::conj(m_spectrum[k]);
        if (k >= m_band_low && k <= m_band_high) {
            band_power += power;
            band_noise += n;
        }
    }
    m_fft.inverse(m_spectrum.data());
    for (size_t i = 0; i < m_hop; ++i) {
        // Completes the previous hop, so output lags input by one hop.
        samples[i] = m_overlap[i] + m_spectrum[i].real() * m_window[i];
        m_overlap[i] = m_spectrum[m_hop + i].real() * m_window[m_hop + i];
    }

    if (mean_square < m_silence_power || m_frames <= 10) return 0.0f;
    double const snr_db = 10.0 * std::log10(std::max(band_power, 1e-20) / std::max(band_noise, 1e-20));
    // A logistic curve centred on 6 dB: 6 dB gives 0.5, 9 dB about 0.88, 3 dB about 0.12.
    return static_cast<float>(1.0 / (1.0 + std::exp(-(snr_db - 6.0) / 1.5)));
}

}  // namespace mic
