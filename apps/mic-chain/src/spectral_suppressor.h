#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fft.h"

namespace mic {

// Short-time spectral noise suppression (Wiener gain with a decision-directed a-priori SNR) over
// half-overlapping sqrt-Hann windows. Output lags input by one hop. Also gives a voice probability
// from the SNR in the speech band.
class SpectralSuppressor {
public:
    // `silence_power` is the mean square below which a frame holds no voice, in the input's units.
    SpectralSuppressor(size_t hop, uint32_t rate, float silence_power);

    // Processes one hop in place; answers the voice probability of the hop.
    float process(float* samples, float gain_floor);
    void reset();
    size_t hop() const { return m_hop; }

private:
    size_t m_hop;
    float m_silence_power;
    Fft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_previous;  // the hop before this one
    std::vector<float> m_overlap;   // second half of the last synthesis
    std::vector<std::complex<float>> m_spectrum;
    std::vector<float> m_noise;
    std::vector<float> m_clean;  // last frame's estimated clean power per bin
    uint64_t m_frames = 0;
    size_t m_band_low = 0;
    size_t m_band_high = 0;
};

}  // namespace mic
