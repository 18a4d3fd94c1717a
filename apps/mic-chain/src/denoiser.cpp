/*
 * Runs RNNoise as a 16-bit noise canceller and as a source of voice probabilities. The factories
 * check the rate, create the RNNoise state and wrap it in a core that owns it; if a step fails
 * they answer null. The core brings a frame to 480 samples, runs the model and resamples the
 * result back. Resampler and model state carry over between calls, so one object must be fed one
 * stream, in order.
 */
#include "denoiser.h"

#include <algorithm>
#include <cmath>

#include "engines.h"
#include "rnnoise.h"

namespace mic {

namespace {

// A multiple of 100 makes a 10 ms frame a whole number of samples: 44100 gives 441, while 11025 is
// refused.
bool valid_rate(uint32_t rate) { return rate >= 8000 && rate <= 192000 && rate % 100 == 0; }

}  // namespace

// Output j sits at input position j * n / m - 1, so the last output falls on the last input
// sample. From 441 to 480 samples the first position is -0.08, between the previous call's last
// sample and input[0]; m_last keeps that joint free of a step.
void LinearResampler::process(float const* input, size_t n, float* output, size_t m) {
    if (n == 0 || m == 0) {
        std::fill(output, output + m, 0.0f);
        return;
    }
    double const q = static_cast<double>(n) / static_cast<double>(m);
    for (size_t j = 1; j <= m; ++j) {
        double const t = q * static_cast<double>(j) - 1.0;
        double y;
        if (t < 0) {
            y = m_last + (input[0] - m_last) * (t + 1.0);
        } else {
            // Both indices are held at n - 1, as the last position has no right neighbour and
            // rounding may push it slightly too far.
            auto const i = std::min(static_cast<size_t>(std::floor(t)), n - 1);
            size_t const next = std::min(i + 1, n - 1);
            y = input[i] + (input[next] - input[i]) * (t - static_cast<double>(i));
        }
        output[j - 1] = static_cast<float>(y);
    }
    m_last = input[n - 1];
}

std::unique_ptr<RnnoiseCore> RnnoiseCore::create(uint32_t rate, size_t frame_length) {
    if (!valid_rate(rate) || frame_length == 0) return nullptr;
    DenoiseState* state = rnnoise_create(nullptr);
    if (!state) return nullptr;
    return std::unique_ptr<RnnoiseCore>(new RnnoiseCore(rate, state));
}

void RnnoiseCore::Destroy::operator()(DenoiseState* state) const { rnnoise_destroy(state); }

RnnoiseCore::RnnoiseCore(uint32_t rate, DenoiseState* state)
    : m_rate(rate), m_state(state), m_core_in(kCoreFrame), m_core_out(kCoreFrame) {}

float RnnoiseCore::run(float const* input, float* output, size_t n) {
    if (m_rate == 48000 && n == kCoreFrame) return rnnoise_process_frame(m_state.get(), output, input);
    m_down.process(input, n, m_core_in.data(), kCoreFrame);
    float const probability = rnnoise_process_frame(m_state.get(), m_core_out.data(), m_core_in.data());
    m_up.process(m_core_out.data(), kCoreFrame, output, n);
    return probability;
}

RnnoiseCanceller::RnnoiseCanceller(size_t frame_length, std::unique_ptr<RnnoiseCore> core)
    : m_frame(frame_length), m_in(frame_length), m_out(frame_length), m_core(std::move(core)) {}

bool RnnoiseCanceller::process(int16_t* samples, size_t count) {
    if (count != m_frame) return false;
    // Plain widening is enough, since the core already works on the 16-bit scale.
    for (size_t i = 0; i < count; ++i) m_in[i] = samples[i];
    m_probability = m_core->run(m_in.data(), m_out.data(), count);
    for (size_t i = 0; i < std::min(m_out.size(), count); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(std::round(m_out[i]), -32768.0f, 32767.0f));
    return true;
}

std::unique_ptr<NoiseCanceller> RnnoiseFactory::create(uint32_t rate, size_t frame_length) {
    auto core = RnnoiseCore::create(rate, frame_length);
    if (!core) return nullptr;
    return std::make_unique<RnnoiseCanceller>(frame_length, std::move(core));
}

RnnoiseDetector::RnnoiseDetector(size_t frame_length, std::unique_ptr<RnnoiseCore> core)
    : m_frame(frame_length), m_in(frame_length), m_out(frame_length), m_core(std::move(core)) {}

std::optional<float> RnnoiseDetector::probability(float const* mono, size_t count) {
    if (count != m_frame) return std::nullopt;
    // Here the input is on the -1..1 scale, so it is raised to the 16-bit scale first.
    for (size_t i = 0; i < count; ++i) m_in[i] = mono[i] * 32768.0f;
    return m_core->run(m_in.data(), m_out.data(), count);
}

std::unique_ptr<SpeechDetector> RnnoiseDetectorFactory::create(uint32_t rate) {
    size_t const frame = rate / 100;
    auto core = RnnoiseCore::create(rate, frame);
    if (!core) return nullptr;
    return std::make_unique<RnnoiseDetector>(frame, std::move(core));
}

std::unique_ptr<NoiseCancellerFactory> make_rnnoise_factory() { return std::make_unique<RnnoiseFactory>(); }
std::unique_ptr<SpeechDetectorFactory> make_rnnoise_detector_factory() {
    return std::make_unique<RnnoiseDetectorFactory>();
}

}  // namespace mic
