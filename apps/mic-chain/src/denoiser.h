#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "stages.h"

struct DenoiseState;

namespace mic {

// Linear interpolation between the previous call's last sample and this call's samples.
class LinearResampler {
public:
    void process(float const* input, size_t n, float* output, size_t m);

private:
    float m_last = 0;
};

// RNNoise with its built-in model: 480-sample frames at 48 kHz on the 16-bit scale, with a voice
// probability per frame. Other rates are resampled to 480 samples and back.
class RnnoiseCore {
public:
    static constexpr size_t kCoreFrame = 480;
    static std::unique_ptr<RnnoiseCore> create(uint32_t rate, size_t frame_length);

    // n input samples in, n output samples out.
    float run(float const* input, float* output, size_t n);

private:
    struct Destroy {
        void operator()(DenoiseState* state) const;
    };
    RnnoiseCore(uint32_t rate, DenoiseState* state);

    uint32_t m_rate;
    std::unique_ptr<DenoiseState, Destroy> m_state;
    LinearResampler m_down;
    LinearResampler m_up;
    std::vector<float> m_core_in;
    std::vector<float> m_core_out;
};

class RnnoiseCanceller final : public NoiseCanceller {
public:
    RnnoiseCanceller(size_t frame_length, std::unique_ptr<RnnoiseCore> core);
    bool process(int16_t* samples, size_t count) override;
    std::optional<float> voice_probability() const override { return m_probability; }

private:
    size_t m_frame;
    std::vector<float> m_in;
    std::vector<float> m_out;
    std::unique_ptr<RnnoiseCore> m_core;
    float m_probability = 0;
};

class RnnoiseFactory final : public NoiseCancellerFactory {
public:
    std::unique_ptr<NoiseCanceller> create(uint32_t rate, size_t frame_length) override;
};

// A second core on the frame's mono mix, of which only the voice probability is kept.
class RnnoiseDetector final : public SpeechDetector {
public:
    RnnoiseDetector(size_t frame_length, std::unique_ptr<RnnoiseCore> core);
    std::optional<float> probability(float const* mono, size_t count) override;

private:
    size_t m_frame;
    std::vector<float> m_in;
    std::vector<float> m_out;
    std::unique_ptr<RnnoiseCore> m_core;
};

class RnnoiseDetectorFactory final : public SpeechDetectorFactory {
public:
    std::unique_ptr<SpeechDetector> create(uint32_t rate) override;
};

}  // namespace mic
