/*
 * Cleans mono 10 ms microphone frames with plain signal processing: high-pass, adaptive echo
 * filter, spectral noise suppression and automatic gain, each switched by the configuration.
 * Far-end audio goes through analyze_render into a ring that the echo filter reads back at the
 * stream delay. The render frame of a period must therefore be pushed before the capture frame of
 * that period is processed. Filter memories, echo weights and gain carry over from frame to frame
 * until a reset or a changed setting.
 */
#include "builtin_processor.h"

#include <algorithm>
#include <cmath>

#include "engines.h"
#include "levels.h"

namespace mic {

namespace {

// Both limits the delay and sizes the render ring, so the longest delay still finds its samples
// there.
constexpr uint32_t kMaxDelayMs = 500;
constexpr float kSuppressionFloor[4] = {0.5f, 0.316f, 0.178f, 0.1f};  // -6, -10, -15, -20 dB
constexpr float kSilencePower = 1e-7f;

// Four partial sums let the compiler keep the products in vector registers.
float dot(float const* a, float const* b, size_t n) {
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    // The remainder goes into the first sum: 705 taps at 44.1 kHz make 176 rounds of four and one
    // left over.
    for (; i < n; ++i) s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

}  // namespace

HighPassFilter::HighPassFilter(uint32_t rate) {
    double const w = 2.0 * M_PI * 80.0 / rate;
    double const alpha = std::sin(w) * M_SQRT1_2;  // Butterworth: Q = 1/sqrt(2)
    double const cosw = std::cos(w);
    double const a0 = 1 + alpha;
    // The three feed-forward terms add up to zero, so a constant offset is removed completely.
    m_b0 = (1 + cosw) / 2 / a0;
    m_b1 = -(1 + cosw) / a0;
    m_b2 = m_b0;
    m_a1 = -2 * cosw / a0;
    m_a2 = (1 - alpha) / a0;
}

void HighPassFilter::process(float* samples, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        double const x = samples[i];
        double const y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        // The older values must move first; setting m_x1 before m_x2 would lose a sample of
        // history.
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        samples[i] = static_cast<float>(y);
    }
}

// At 48 kHz with frames of 480 this gives 768 taps and a ring of 24000 + 768 + 960 = 25728
// samples, held twice. The two spare frames keep the delay limit in process() from going below
// zero.
EchoCanceller::EchoCanceller(uint32_t rate, size_t frame_length)
    : m_rate(rate),
      m_taps(std::max<size_t>(16, rate * 16 / 1000)),
      m_size(static_cast<size_t>(rate) * kMaxDelayMs / 1000 + m_taps + 2 * frame_length),
      m_weights(m_taps, 0.0f),
      m_history(2 * m_size, 0.0f) {}

// The stream delay is a setting, not learned state, and stays.
void EchoCanceller::reset() {
    std::fill(m_weights.begin(), m_weights.end(), 0.0f);
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_head = 0;
    m_render_power = m_capture_power = m_error_power = 0;
}

void EchoCanceller::push_render(float const* samples, size_t n) {
    // Every sample is written twice, so any window of the ring is contiguous.
    for (size_t i = 0; i < n; ++i) {
        m_history[m_head] = m_history[m_head + m_size] = samples[i];
        m_head = (m_head + 1) % m_size;
    }
}

void EchoCanceller::process(float* capture, size_t n) {
    size_t const size = m_size;
    // Render sample aligned with capture sample i: pushed n - i samples ago, plus the stream delay.
    size_t const delay = std::min(m_delay, size - m_taps - n - 1);
    float* const weights = m_weights.data();
    double energy = 0;  // of the render window, slid by one sample per capture sample
    for (size_t i = 0; i < n; ++i) {
        // Adding size first keeps the unsigned sum from going below zero. With m_head at 480, n =
        // 480 and no delay, i = 0 reads slot 0 and i = 479 reads slot 479.
        size_t const newest = (m_head + size - (n - i) - delay) % size;
        // x[0] is the oldest render sample in the window, x[m_taps - 1] the aligned one.
        float const* x = m_history.data() + newest + size - (m_taps - 1);
        if (i == 0) {
            for (size_t t = 0; t < m_taps; ++t) energy += static_cast<double>(x[t]) * x[t];
        } else {
            // x[-1] is the sample that just left the window. Starting from a full sum in each
            // frame keeps rounding errors from piling up.
            energy += static_cast<double>(x[m_taps - 1]) * x[m_taps - 1] - static_cast<double>(x[-1]) * x[-1];
        }
        double const d = capture[i];
        double error = d;
        // A silent far end has no echo to remove and nothing to learn from.
        if (energy > 1e-9) {
            error = d - dot(weights, x, m_taps);
            // Dividing by the window energy makes the learning speed independent of far-end
            // loudness: an error of 0.1 at energy 10 gives a step of about 0.003.
            auto const step = static_cast<float>(0.3 * error / (energy + 1e-6));
            for (size_t t = 0; t < m_taps; ++t) weights[t] += step * x[t];
        }
        double const x0 = x[m_taps - 1];
        m_render_power += x0 * x0;
        m_capture_power += d * d;
        m_error_power += error * error;
        capture[i] = static_cast<float>(error);
    }
}

// Until both signals have carried some energy the defaults are returned, as the ratios would mean
// nothing.
EchoStatistics EchoCanceller::statistics(uint32_t delay_ms) const {
    EchoStatistics out;
    if (m_render_power > 1e-6 && m_capture_power > 1e-12) {
        out.erl_db = 10.0 * std::log10(m_render_power / m_capture_power);
        out.erle_db = 10.0 * std::log10(m_capture_power / std::max(m_error_power, 1e-12));
        size_t peak = 0;
        for (size_t t = 1; t < m_taps; ++t)
            if (std::fabs(m_weights[t]) > std::fabs(m_weights[peak])) peak = t;
        // The largest weight marks the main echo. At 48 kHz a peak at index 527 of 768 is 240
        // samples of lag, so 5 ms on top of the stream delay.
        size_t const lag = m_taps - 1 - peak;
        out.delay_ms = delay_ms + 1000.0 * static_cast<double>(lag) / m_rate;
    }
    return out;
}

void GainController::configure(ProcessingConfig const& config) {
    // A new initial gain restarts the adaptation from it; other changes keep the gain reached so far.
    bool const restart = !m_started || m_config.initial_gain_db != config.initial_gain_db;
    m_config = config;
    m_started = true;
    if (restart) m_gain_db = config.initial_gain_db;
}

void GainController::process(float* samples, size_t n) {
    double const level = rms_dbfs(samples, n);
    // The noise estimate drops at once but climbs by at most 0.05 dB a frame, so speech hardly
    // lifts it.
    m_noise_db = level < m_noise_db ? level : std::min(m_noise_db + 0.05, level);
    double target_gain = m_gain_db;
    if (m_config.adaptive_digital) {
        // The speech level follows loud frames fast and quiet ones slowly, so pauses do not pull it down.
        if (level > m_speech_db) {
            m_speech_db += (level - m_speech_db) * 0.2;
        } else if (level > m_noise_db + 10 && level > -60) {
            m_speech_db += (level - m_speech_db) * 0.02;
        }
        // Aim the speech level 12 dB (a typical crest factor) below the headroom.
        double desired = -static_cast<double>(m_config.headroom_db) - 12.0 - m_speech_db;
        // Noise at -70 dBFS with a limit of -50 allows 20 dB of gain at most, however quiet the
        // speech is.
        desired = std::min<double>(desired, m_config.max_output_noise_level_dbfs - m_noise_db);
        desired = std::clamp<double>(desired, 0.0, m_config.max_gain_db);
        // There are 100 frames a second, so 6 dB per second is 0.06 dB per frame.
        double const step = m_config.max_gain_change_db_per_second / 100.0;
        target_gain = std::clamp(desired, m_gain_db - step, m_gain_db + step);
    } else {
        target_gain = 0;
    }
    double const from = std::pow(10.0, (m_gain_db + m_config.fixed_gain_db) / 20.0);
    double const to = std::pow(10.0, (target_gain + m_config.fixed_gain_db) / 20.0);
    for (size_t i = 0; i < n; ++i) {
        // The last sample reaches the new gain exactly and the next frame starts from there, which
        // avoids a step.
        double const g = from + (to - from) * static_cast<double>(i + 1) / static_cast<double>(n);
        samples[i] = static_cast<float>(std::clamp(samples[i] * g, -1.0, 1.0));
    }
    m_gain_db = target_gain;
}

BuiltinProcessor::BuiltinProcessor(uint32_t rate, ProcessingConfig const& config)
    : m_rate(rate),
      m_frame(rate / 100),
      m_config(config),
      m_high_pass(rate),
      m_echo(rate, rate / 100),
      m_suppressor(rate / 100, rate, kSilencePower),
      m_gain(config) {}

// A stage that is switched forgets its old signal. The comparisons need the old m_config, so it is
// replaced last.
void BuiltinProcessor::reconfigure(ProcessingConfig const& config) {
    if (config.echo_cancellation != m_config.echo_cancellation) m_echo.reset();
    if (config.noise_suppression != m_config.noise_suppression ||
        config.noise_suppression_level != m_config.noise_suppression_level)
        m_suppressor.reset();
    if (config.high_pass_filter != m_config.high_pass_filter) m_high_pass.reset();
    m_gain.configure(config);
    m_config = config;
}

void BuiltinProcessor::set_stream_delay_ms(uint32_t delay_ms) {
    // Kept here as well, because the statistics add the filter's own lag to it.
    m_delay_ms = std::min(delay_ms, kMaxDelayMs);
    m_echo.set_delay_ms(m_delay_ms);
}

void BuiltinProcessor::analyze_render(float const* samples, size_t count) {
    if (count != m_frame) return;
    m_echo.push_render(samples, count);
}

// The echo filter runs before the suppressor and the gain: their changing gains would alter the
// echo path it has learned. The gain comes last and so measures the signal after noise removal.
bool BuiltinProcessor::process_capture(float* samples, size_t count) {
    if (count != m_frame) return false;
    if (m_config.high_pass_filter) m_high_pass.process(samples, count);
    if (m_config.echo_cancellation) m_echo.process(samples, count);
    if (m_config.noise_suppression)
        m_suppressor.process(samples, kSuppressionFloor[std::min<uint32_t>(m_config.noise_suppression_level, 3)]);
    if (m_config.gain_control) m_gain.process(samples, count);
    return true;
}

// Returns null for a rate out of range or without a whole number of samples per 10 ms.
std::unique_ptr<ProcessingModule> BuiltinProcessingFactory::create(uint32_t rate, ProcessingConfig const& config) {
    if (rate < 8000 || rate > 192000 || rate % 100 != 0) return nullptr;
    return std::make_unique<BuiltinProcessor>(rate, config);
}

std::unique_ptr<ProcessingModuleFactory> make_builtin_processing_factory() {
    return std::make_unique<BuiltinProcessingFactory>();
}

}  // namespace mic
