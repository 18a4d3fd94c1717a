#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace mic {

// In-place radix-2 complex FFT of one fixed power-of-two size; tables are made once.
class Fft {
public:
    explicit Fft(size_t size);
    size_t size() const { return m_size; }
    void forward(std::complex<float>* data) const { transform(data, false); }
    // Scaled by 1/size, so inverse(forward(x)) == x.
    void inverse(std::complex<float>* data) const;

private:
    void transform(std::complex<float>* data, bool inverse) const;

    size_t m_size;
    std::vector<std::complex<float>> m_twiddles;
    std::vector<size_t> m_reversed;
};

inline size_t next_power_of_two(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace mic
