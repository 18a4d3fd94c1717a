/*
 * Computes the FFT in place by reordering the input and then merging ever longer blocks with
 * butterflies. The constructor prepares the twiddle and reordering tables; transforms just read
 * them, and the caller's array must hold m_size values.
 */
#include "fft.h"

#include <cmath>
#include <utility>

namespace mic {

Fft::Fft(size_t size) : m_size(size), m_twiddles(size / 2), m_reversed(size) {
    for (size_t k = 0; k < size / 2; ++k) {
        double const angle = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(size);
        m_twiddles[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    size_t bits = 0;
    while ((size_t{1} << bits) < size) ++bits;
    // Stores each index with its bits reversed: for size 8, 1 (001) maps to 4 (100) and 3 (011) to
    // 6 (110).
    for (size_t i = 0; i < size; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if (i & (size_t{1} << b)) r |= size_t{1} << (bits - 1 - b);
        m_reversed[i] = r;
    }
}

void Fft::transform(std::complex<float>* data, bool inverse) const {
    // The comparison swaps each pair once; a second swap would undo the first.
    for (size_t i = 0; i < m_size; ++i)
        if (i < m_reversed[i]) std::swap(data[i], data[m_reversed[i]]);
    for (size_t len = 2; len <= m_size; len <<= 1) {
        // One table serves all lengths by striding: for size 8 and len 4, step is 2.
        size_t const half = len / 2, step = m_size / len;
        for (size_t start = 0; start < m_size; start += len) {
            for (size_t k = 0; k < half; ++k) {
                std::complex<float> w = m_twiddles[k * step];
                if (inverse) w = std::conj(w);
                std::complex<float> const t = w * data[start + k + half];
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
        }
    }
}

void Fft::inverse(std::complex<float>* data) const {
    transform(data, true);
    float const scale = 1.0f / static_cast<float>(m_size);
    for (size_t i = 0; i < m_size; ++i) data[i] *= scale;
}

}  // namespace mic
