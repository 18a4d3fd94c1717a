// How well the engines do their work, on signals made here: a synthetic talker, a reverberant room,
// white noise. Each case prints its figure, so a run also shows by how much a goal is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mic_chain.h"
#include "settings.h"
#include "stats.h"
#include "test_signals.h"

namespace mic {
namespace {

using namespace mic::testing;

constexpr uint32_t kRate = 48000;
constexpr size_t kN = kRate / 100;

size_t samples(double seconds) { return static_cast<size_t>(seconds * kRate) / kBlock * kBlock; }

// A talker: glottal pulses at a drifting pitch through three formant resonators, in syllables of
// changing vowels, grouped into phrases separated by pauses (none when `pauses` is false).
std::vector<float> talker(size_t n, double level_dbfs, double pitch_hz, uint32_t seed, bool pauses) {
    static constexpr double kVowels[][3] = {
        {730, 1090, 2440}, {270, 2290, 3010}, {530, 1840, 2480}, {300, 870, 2240}, {660, 1720, 2410}};
    struct Resonator {
        double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
        void tune(double hz, double bandwidth) {
            double const r = std::exp(-M_PI * bandwidth / kRate);
            a1 = 2 * r * std::cos(2 * M_PI * hz / kRate);
            a2 = -r * r;
            gain = 1 - r;
        }
        double run(double x) {
            double const y = gain * x + a1 * y1 + a2 * y2;
            y2 = y1, y1 = y;
            return y;
        }
    };
    Noise random(seed);
    auto uniform = [&] { return 0.5 * (random.next(1.0f) + 1.0); };
    Resonator formants[3];
    std::vector<double> out(n, 0.0);
    double phase = 0, source_state = 0, dc_in = 0, dc_out = 0;
    size_t i = 0;
    int syllable = 0;
    while (i < n) {
        size_t const length = static_cast<size_t>((0.16 + 0.1 * uniform()) * kRate);
        size_t const gap = static_cast<size_t>((0.03 + 0.05 * uniform()) * kRate);
        auto const& vowel = kVowels[static_cast<size_t>(uniform() * 5) % 5];
        auto const& next = kVowels[static_cast<size_t>(uniform() * 5) % 5];
        double const pitch = pitch_hz * (0.85 + 0.3 * uniform());
        for (size_t k = 0; k < length && i < n; ++k, ++i) {
            double const t = static_cast<double>(k) / static_cast<double>(length);
            for (int f = 0; f < 3; ++f) formants[f].tune(vowel[f] + (next[f] - vowel[f]) * 0.4 * t, 60.0 + 40 * f);
            double const hz = pitch * (1.0 + 0.08 * std::sin(2 * M_PI * t)) * (1.0 - 0.1 * t);
            phase += hz / kRate;
            double pulse = 0;
            if (phase >= 1) phase -= 1, pulse = 1;
            // A leaky integration of the pulses gives the source its falling spectrum; a little breath.
            source_state = 0.96 * source_state + pulse;
            // A DC blocker keeps the source above 20 Hz.
            dc_out = source_state - dc_in + 0.997 * dc_out;
            dc_in = source_state;
            double y = dc_out + 0.05 * random.next(1.0f);
            for (auto& f : formants) y = f.run(y) * 4;
            double const envelope = std::min({1.0, t / 0.15, (1.0 - t) / 0.25});
            out[i] = y * envelope;
        }
        i = std::min(n, i + gap);
        if (pauses && ++syllable % 7 == 0) i = std::min(n, i + static_cast<size_t>((0.6 + 0.3 * uniform()) * kRate));
    }
    // Normalise over the voiced samples.
    double sum = 0;
    size_t voiced = 0;
    for (double x : out)
        if (x != 0) sum += x * x, ++voiced;
    double const scale = std::pow(10.0, level_dbfs / 20.0) / std::sqrt(sum / std::max<size_t>(voiced, 1));
    std::vector<float> result(n);
    for (size_t k = 0; k < n; ++k) result[k] = static_cast<float>(out[k] * scale);
    return result;
}

std::vector<float> white_noise(size_t n, double level_dbfs, uint32_t seed) {
    Noise noise(seed);
    float const amplitude = static_cast<float>(std::pow(10.0, level_dbfs / 20.0) * std::sqrt(3.0));
    std::vector<float> out(n);
    for (auto& x : out) x = noise.next(amplitude);
    return out;
}

// A speaker-phone room: the far end comes back after `delay` seconds, `loss_db` below the far end,
// with a reverberant tail that falls by 60 dB in `decay` seconds: the direct sound and a few early
// reflections, then four parallel feedback combs diffused by two all-passes (a classic artificial
// room, linear and cheap enough for the sanitizer build).
std::vector<float> room_echo(std::vector<float> const& far, double delay, double decay, double loss_db) {
    struct Comb {
        std::vector<double> line;
        size_t at = 0;
        double gain;
        Comb(double seconds, double decay_s)
            : line(static_cast<size_t>(seconds * kRate)), gain(std::pow(10.0, -3.0 * seconds / decay_s)) {}
        double run(double x) {
            double const y = line[at];
            line[at] = x + gain * y;
            at = (at + 1) % line.size();
            return y;
        }
    };
    struct AllPass {
        std::vector<double> line;
        size_t at = 0;
        explicit AllPass(double seconds) : line(static_cast<size_t>(seconds * kRate)) {}
        double run(double x) {
            double const d = line[at];
            double const v = x + 0.6 * d;
            line[at] = v;
            at = (at + 1) % line.size();
            return d - 0.6 * v;
        }
    };
    Comb combs[] = {{0.0297, decay}, {0.0371, decay}, {0.0411, decay}, {0.0437, decay}};
    AllPass diffusers[] = {AllPass(0.005), AllPass(0.0017)};
    constexpr std::pair<double, double> kEarly[] = {{0.0031, 0.6}, {0.0073, -0.45}, {0.0119, 0.35}};
    size_t const lag = static_cast<size_t>(delay * kRate);
    std::vector<float> out(far.size(), 0.0f);
    for (size_t i = lag; i < far.size(); ++i) {
        double const x = far[i - lag];
        double y = x;
        for (auto [t, g] : kEarly) {
            auto const back = static_cast<size_t>(t * kRate);
            if (i - lag >= back) y += g * far[i - lag - back];
        }
        double tail = 0;
        for (auto& c : combs) tail += c.run(x);
        for (auto& d : diffusers) tail = d.run(tail);
        out[i] = static_cast<float>(y + 0.5 * tail);
    }
    double far_power = 0, echo_power = 0;
    for (size_t i = 0; i < far.size(); ++i) far_power += far[i] * far[i], echo_power += out[i] * out[i];
    double const scale = std::sqrt(far_power / echo_power) * std::pow(10.0, -loss_db / 20.0);
    for (auto& x : out) x = static_cast<float>(x * scale);
    return out;
}

double power_db(std::vector<float> const& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return 10 * std::log10(std::max(sum / static_cast<double>(std::max<size_t>(to - from, 1)), 1e-20));
}

// The output's lag behind the input (the chain and its engines add delay), found by correlating
// their energy envelopes in 1 ms steps: a talker's pitch makes the waveforms themselves correlate
// at many lags.
size_t lag_of(std::vector<float> const& output, std::vector<float> const& input, size_t from, size_t to) {
    constexpr size_t kStep = kRate / 1000;
    auto envelope = [&](std::vector<float> const& x) {
        std::vector<double> e(x.size() / kStep);
        for (size_t k = 0; k < e.size(); ++k)
            for (size_t i = k * kStep; i < (k + 1) * kStep; ++i) e[k] += static_cast<double>(x[i]) * x[i];
        for (auto& v : e) v = std::sqrt(v);
        return e;
    };
    auto const out = envelope(output);
    auto const in = envelope(input);
    size_t best = 0;
    double best_score = -1;
    for (size_t lag = 0; lag <= 200; ++lag) {
        double score = 0, norm = 1e-20;
        for (size_t k = from / kStep; k < to / kStep && k + lag < out.size(); ++k)
            score += out[k + lag] * in[k], norm += out[k + lag] * out[k + lag];
        score /= std::sqrt(norm);
        if (score > best_score) best_score = score, best = lag;
    }
    return best * kStep;
}

// Sums the power of `x` over the 10 ms frames that `select` picks, by the clean reference's frames.
template <typename Select>
double frames_power_db(std::vector<float> const& x, size_t lag, std::vector<float> const& reference, size_t from,
                       Select select) {
    double sum = 0;
    size_t count = 0;
    for (size_t f = from / kN; (f + 1) * kN + lag <= x.size(); ++f) {
        if (!select(f)) continue;
        for (size_t i = f * kN; i < (f + 1) * kN; ++i) sum += static_cast<double>(x[i + lag]) * x[i + lag];
        count += kN;
    }
    (void)reference;
    return 10 * std::log10(std::max(sum / static_cast<double>(std::max<size_t>(count, 1)), 1e-20));
}

// Per frame: whether the clean talker is voiced there, and how far (in frames) from the nearest voiced frame.
struct Activity {
    std::vector<bool> voiced;
    std::vector<size_t> distance;
};

Activity activity(std::vector<float> const& clean) {
    Activity a;
    size_t const frames = clean.size() / kN;
    a.voiced.resize(frames);
    a.distance.assign(frames, 1000000);
    for (size_t f = 0; f < frames; ++f) a.voiced[f] = power_db(clean, f * kN, (f + 1) * kN) > -70;
    for (size_t f = 0, last = 1000000; f < frames; ++f) {
        if (a.voiced[f]) last = f;
        a.distance[f] = last == 1000000 ? 1000000 : f - last;
    }
    for (size_t f = frames, next = 1000000; f-- > 0;) {
        if (a.voiced[f]) next = f;
        if (next != 1000000) a.distance[f] = std::min(a.distance[f], next - f);
    }
    return a;
}

// The chain sending every frame (push-to-talk held) with no click suppression, so that only the
// engines under test shape the signal.
std::unique_ptr<Chain> measuring_chain(std::initializer_list<std::pair<int, double>> settings) {
    auto chain = Chain::create(kRate);
    chain->apply_setting(kInputMode, kPushToTalk);
    chain->apply_setting(kPushToTalkPressed, 1);
    chain->apply_setting(kClickSuppression, 0);
    for (auto [id, value] : settings) chain->apply_setting(id, value);
    return chain;
}

// Built-in processing without its gain controller: the level goals below are the echo canceller's.
std::unique_ptr<Chain> echo_chain() { return measuring_chain({{kBuiltinProcessing, 1}, {kAutomaticGainControl, 0}}); }

std::unique_ptr<Chain> denoise_chain() { return measuring_chain({{kNoiseCancellation, 1}}); }

TEST(Quality, SpeakerPhoneEchoIsRemovedWithoutAReportedDelay) {
    auto const far = talker(samples(12), -20, 190, 11, false);
    auto const echo = room_echo(far, 0.040, 0.250, 6.0);
    auto chain = echo_chain();
    auto const out = run_blocks(*chain, echo, &far);
    double const erle = power_db(echo, samples(6), samples(12)) - power_db(out, samples(6), samples(12));
    std::printf("quality: speaker-phone echo return loss enhancement after 6 s: %.1f dB (delay found: %.0f ms)\n", erle,
                chain->stat(kEchoDelayMs));
    EXPECT_GE(erle, 25.0);
    EXPECT_GT(chain->stat(kErleDb), 0.0);
    EXPECT_NEAR(chain->stat(kEchoDelayMs), 40.0, 12.0);
}

TEST(Quality, HeadsetNearSpeechKeepsItsLevelAndNoFarEndIsAdded) {
    // Both ends talk in phrases with pauses; no echo path, as with a headset.
    auto const near = talker(samples(14), -26, 120, 21, true);
    auto const far = talker(samples(14), -20, 200, 22, true);
    auto chain = echo_chain();
    auto const out = run_blocks(*chain, near, &far);
    size_t const lag = lag_of(out, near, samples(2), samples(5));
    Activity const a = activity(near), b = activity(far);
    size_t const from = samples(4);
    auto change = [&](bool far_talking) {
        auto select = [&](size_t f) { return a.voiced[f] && (b.distance[f] < 3) == far_talking; };
        return frames_power_db(out, lag, near, from, select) - frames_power_db(near, 0, near, from, select);
    };
    double const alone = change(false);
    double const double_talk = change(true);
    // Where only the far end talks the microphone is silent, and so must the output be.
    double const far_only =
        frames_power_db(out, lag, near, from, [&](size_t f) { return a.distance[f] >= 10 && b.voiced[f]; });
    std::printf("quality: headset near speech alone %+.1f dB, during double talk %+.1f dB; far end only: %.1f dBFS out\n",
                alone, double_talk, far_only);
    EXPECT_LE(alone, 0.5);
    EXPECT_GE(alone, -3.0);
    EXPECT_LE(double_talk, 0.5);
    EXPECT_GE(double_talk, -3.0);
    EXPECT_LT(far_only, -60.0);
}

TEST(Quality, NoiseStepIsAttenuatedHalfASecondLater) {
    // A fan's broadband hum, below about 400 Hz, rising by 16 dB after 3 s.
    auto noise = white_noise(samples(8), -50, 31);
    double state = 0;
    for (auto& x : noise) state = 0.95 * state + 0.05 * x, x = static_cast<float>(state * 4.4);
    for (size_t i = samples(3); i < noise.size(); ++i) noise[i] *= static_cast<float>(std::pow(10.0, 16.0 / 20.0));
    auto chain = denoise_chain();
    auto const out = run_blocks(*chain, noise);
    double const attenuation = power_db(noise, samples(3.5), samples(8)) - power_db(out, samples(3.5), samples(8));
    std::printf("quality: attenuation from 0.5 s after a +16 dB noise step: %.1f dB\n", attenuation);
    EXPECT_GE(attenuation, 25.0);
}

TEST(Quality, SpeechInWhiteNoiseKeepsTheSpeechAndQuietsThePauses) {
    auto const speech = talker(samples(12), -26, 130, 41, true);
    // 5 dB below the speech's level over its voiced frames.
    auto const noise = white_noise(speech.size(), -31, 42);
    std::vector<float> noisy(speech.size());
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = speech[i] + noise[i];
    auto chain = denoise_chain();
    auto const out = run_blocks(*chain, noisy);
    size_t const lag = lag_of(out, speech, samples(2), samples(6));
    Activity const a = activity(speech);
    size_t const from = samples(2);
    double const kept = frames_power_db(out, lag, speech, from, [&](size_t f) { return a.voiced[f]; }) -
                        frames_power_db(speech, 0, speech, from, [&](size_t f) { return a.voiced[f]; });
    // Pause frames well away from speech (the canceller may hold on for a moment after a word).
    auto pause = [&](size_t f) { return a.distance[f] >= 25; };
    double const quieted =
        frames_power_db(noisy, 0, speech, from, pause) - frames_power_db(out, lag, speech, from, pause);
    std::printf("quality: speech in noise at 5 dB SNR kept at %+.1f dB, pauses attenuated %.1f dB\n", kept, quieted);
    EXPECT_GE(kept, -3.0);
    EXPECT_GE(quieted, 20.0);
}

TEST(Quality, GainControllerBringsAQuietTalkerUp) {
    // Speech at -40 dBFS: the gain starts at the initial 15 dB and climbs by at most 6 dB/s towards
    // the level 5 dB of headroom allows, which it only does when the talker is taken for speech.
    auto const speech = talker(samples(12), -40, 130, 51, true);
    auto chain = measuring_chain({{kBuiltinProcessing, 1}, {kEchoCancellation, 0}, {kNoiseSuppression, 0}});
    auto const out = run_blocks(*chain, speech);
    size_t const lag = lag_of(out, speech, samples(2), samples(6));
    Activity const a = activity(speech);
    auto voiced = [&](size_t f) { return a.voiced[f]; };
    double const gain =
        frames_power_db(out, lag, speech, samples(8), voiced) - frames_power_db(speech, 0, speech, samples(8), voiced);
    std::printf("quality: gain for a talker at -40 dBFS after 8 s: %+.1f dB\n", gain);
    EXPECT_GE(gain, 20.0);
    EXPECT_LE(gain, 36.0);
}

}  // namespace
}  // namespace mic
