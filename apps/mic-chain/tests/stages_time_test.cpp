/*
 * Feeds synthetic tones, noise and clicks to the click suppressor, gate and limiter, both as bare
 * stages and inside a whole Chain, and checks gain, delay and the per-frame decision to send.
 * Stage tests hand over frames of kN samples, which the stage changes in place, and read the gain
 * it reports. Chain tests apply settings, then push blocks of kBlock samples; blocks and frames do
 * not line up, so results are matched by sample offset or by the frame counter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "click_suppressor.h"
#include "dynamics.h"
#include "mic_chain.h"
#include "test_signals.h"

namespace mic {
namespace {

using testing::drain_events;
using testing::event_kind;
using testing::event_payload;
using testing::Noise;
using testing::run_blocks;
using testing::sine;

constexpr uint32_t kRate = 48000;
constexpr size_t kN = 480;

double peak(std::vector<float> const& v, size_t begin = 0, size_t end = SIZE_MAX) {
    double p = 0;
    for (size_t i = begin; i < std::min(end, v.size()); ++i) p = std::max(p, static_cast<double>(std::fabs(v[i])));
    return p;
}

// Runs whole frames through a click suppressor without look-ahead; answers the lowest gain per frame.
struct ClickRig {
    ClickSuppressor click;
    uint32_t depth = 70;
    ClickRig() { click.configure(kRate, 1, kN); }
    // The vector comes by value, so apply changes a private copy and the caller gets only the gain
    // back. It must hold kN samples, because that count is passed on whatever its size. decide
    // needs the result of analyze, so the order is fixed.
    double frame(std::vector<float> samples, bool has_p = false, double p = 0) {
        auto const analysis = click.analyze(samples.data(), kN, has_p, p);
        click.decide(analysis, nullptr, depth);
        click.apply(samples.data(), kN);
        return click.lowest_gain();
    }
};

// The generator is taken by reference, so successive frames continue one noise sequence. A peak of
// 0.0003 is about -70 dB.
std::vector<float> quiet_noise(Noise& noise, float amplitude = 0.0003f) {
    std::vector<float> f(kN);
    for (auto& x : f) x = noise.next(amplitude);
    return f;
}

// The sign flips on each sample, which puts the energy near the top of the spectrum, and the size
// falls from 0.6 to about 0.22 after 4 samples. The 24 samples last 0.5 ms; a click placed close
// to the end is cut off there.
std::vector<float> with_click(std::vector<float> f, size_t at) {
    // A sharp decaying impulse, like a mouse button.
    for (size_t i = 0; i < 24 && at + i < f.size(); ++i)
        f[at + i] += static_cast<float>((i % 2 ? -0.6 : 0.6) * std::exp(-static_cast<double>(i) / 4.0));
    return f;
}

TEST(ClickSuppressor, LowersAClickWithoutVoiceByTheFullDepth) {
    // Expected gain is -0.3 dB per point of depth: 70 gives -21 dB, 100 gives -30 dB.
    struct Case {
        uint32_t depth;
        double expected_db;
    } const cases[] = {{70, -21}, {100, -30}, {40, -12}};
    for (auto const& c : cases) {
        ClickRig rig;
        rig.depth = c.depth;
        Noise noise;
        for (int i = 0; i < 30; ++i) rig.frame(quiet_noise(noise));
        double const gain = rig.frame(with_click(quiet_noise(noise), 130));
        EXPECT_NEAR(gain_db(gain), c.expected_db, 1.0) << c.depth;
        EXPECT_EQ(rig.click.events(), 1u) << c.depth;
        // Quiet frames afterwards release back to unity.
        for (int i = 0; i < 30; ++i) rig.frame(quiet_noise(noise));
        EXPECT_EQ(rig.click.lowest_gain(), 1.0) << c.depth;
    }
}

TEST(ClickSuppressor, NearSpeechAClickIsLoweredOnlyAsFarAsABurst) {
    ClickRig rig;
    Noise noise;
    for (int i = 0; i < 20; ++i) rig.frame(quiet_noise(noise));
    // Loud voiced audio (a 150 Hz tone), then 50 ms of quiet, then a click.
    for (int i = 0; i < 10; ++i) rig.frame(sine(kN, 150, 0.3, kRate, i * kN));
    for (int i = 0; i < 5; ++i) rig.frame(quiet_noise(noise));
    double const gain = rig.frame(with_click(quiet_noise(noise), 10));
    ASSERT_GE(rig.click.events(), 1u);
    // At the rig's depth of 70, -8.4 dB is 40% of the -21 dB a click gets without voice nearby.
    // The 0.01 absorbs rounding, and the bound of -6 dB shows that the click was still lowered.
    EXPECT_GE(gain_db(gain), -8.4 - 0.01);
    EXPECT_LT(gain_db(gain), -6.0);
}

TEST(ClickSuppressor, LowersAKeystrokeBurstAboveTheVoiceBandOnly) {
    ClickRig rig;
    for (int i = 0; i < 20; ++i) rig.frame(sine(kN, 150, 0.3, kRate, i * kN));
    auto const tone = sine(kN, 150, 0.3, kRate, 20 * kN);
    auto frame = tone;
    // A hiss-like burst in the third sub-block, about 5 dB over the voice: too soft for a click.
    for (size_t i = 240; i < 360; ++i) frame[i] += (i % 2 ? -0.3f : 0.3f);
    // Calls the three steps directly, because ClickRig::frame throws the processed samples away
    // and this test compares them with the clean tone.
    auto const analysis = rig.click.analyze(frame.data(), kN, false, 0);
    rig.click.decide(analysis, nullptr, rig.depth);
    rig.click.apply(frame.data(), kN);
    EXPECT_EQ(rig.click.events(), 1u);
    EXPECT_NEAR(gain_db(rig.click.lowest_gain()), -8.4, 0.5);
    // What is left of the burst in its middle is 8.4 dB down; the tone before it is untouched.
    double burst = 0, left = 0;
    // Sums over samples 280 to 339 only, away from the burst's edges. Subtracting the clean tone
    // leaves the remainder of the burst, and 0.09 is the power of a +-0.3 sample. Lowering the
    // tone as well would add to that remainder and raise the ratio.
    for (size_t i = 280; i < 340; ++i) {
        burst += 0.09;
        left += (frame[i] - tone[i]) * (frame[i] - tone[i]);
    }
    EXPECT_NEAR(10 * std::log10(left / burst), -8.4, 1.5);
    // The gain starts to move 1 ms before the burst.
    for (size_t i = 0; i < 240 - 48; ++i) ASSERT_EQ(frame[i], tone[i]) << i;
}

TEST(ClickSuppressor, LeavesSteadyToneAndSilenceAlone) {
    ClickRig rig;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rig.frame(sine(kN, 220, 0.2, kRate, i * kN)), 1.0) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rig.frame(std::vector<float>(kN, 0.0f)), 1.0) << i;
    EXPECT_EQ(rig.click.events(), 0u);
}

TEST(ClickSuppressor, ChainReportsClicksAndTheirGain) {
    auto chain = Chain::create(kRate);
    chain->apply_setting(kInputMode, 0);
    Noise noise;
    std::vector<float> input;
    for (int f = 0; f < 40; ++f) {
        auto frame = quiet_noise(noise);
        if (f == 30) frame = with_click(frame, 200);
        input.insert(input.end(), frame.begin(), frame.end());
    }
    input.resize(input.size() / kBlock * kBlock);
    auto const out = run_blocks(*chain, input);
    EXPECT_EQ(chain->stat(kClickEvents), 1);
    // The click came out one frame later, 21 dB down.
    EXPECT_LT(peak(out, 31 * kN, 32 * kN), peak(input, 30 * kN, 31 * kN) * 0.2);
}

TEST(ClickSuppressor, LookaheadAddsOneFrameOfSilenceAndOneFrameOfDelay) {
    auto chain = Chain::create(kRate);
    chain->apply_setting(kInputMode, 0);
    chain->apply_setting(kClickLookahead, 1);
    auto const input = sine(kBlock * 60, 300, 0.2, kRate);
    auto const out = run_blocks(*chain, input);
    for (size_t i = 0; i < 2 * kN; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = 2 * kN; i < out.size(); ++i) ASSERT_NEAR(out[i], input[i - 2 * kN], 1e-6) << i;
}

TEST(Gate, ClosesToTheFloorBetweenWordsAndOpensForSpeech) {
    // A sine of 0.001 peaks at -60 dB and one of 0.2 at about -14 dB, on either side of the -45 in
    // the params. The floor is a gain, not an output level: the same quiet input is lowered by 30
    // dB or by 12 dB.
    struct Case {
        float amplitude;
        double floor_db;
        double expected_db;
    } const cases[] = {{0.001f, -30, -30}, {0.001f, -12, -12}, {0.2f, -30, 0}};
    for (auto const& c : cases) {
        Gate gate;
        Gate::Params const params{-45, static_cast<float>(c.floor_db), 4};
        double gain = 1;
        for (int i = 0; i < 200; ++i) {
            auto frame = sine(kN, 300, c.amplitude, kRate, i * kN);
            gain = gate.process(frame.data(), kN, 1, kRate, params);
        }
        EXPECT_NEAR(gain_db(gain), c.expected_db, 0.1) << c.amplitude << " " << c.floor_db;
    }
}

TEST(Gate, HoldsOpenFor120MillisecondsAfterTheLevelDrops) {
    Gate gate;
    Gate::Params const params{-45, -30, 4};
    for (int i = 0; i < 20; ++i) {
        auto frame = sine(kN, 300, 0.2, kRate, i * kN);
        gate.process(frame.data(), kN, 1, kRate, params);
    }
    std::vector<double> gains;
    for (int i = 0; i < 20; ++i) {
        std::vector<float> frame(kN, 0.0f);
        gains.push_back(gate.process(frame.data(), kN, 1, kRate, params));
    }
    // 120 ms is 48 sub-blocks: eleven whole frames stay open, the twelfth starts closing.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(gains[static_cast<size_t>(i)], 1.0) << i;
    EXPECT_LT(gains[19], 0.9);
}

TEST(Limiter, KeepsPeaksUnderMinusOneDbfs) {
    Limiter limiter;
    double gain = 1;
    double out_peak = 0;
    for (int i = 0; i < 50; ++i) {
        auto frame = sine(kN, 440, 1.0, kRate, i * kN);
        gain = limiter.process(frame.data(), kN, 1, kRate);
        // Taken over every frame including the first, so a limiter that reacted late and let the
        // onset through would fail.
        out_peak = std::max(out_peak, peak(frame));
    }
    EXPECT_LE(out_peak, Limiter::kCeiling);
    EXPECT_LT(gain_db(gain), -0.5);
    // A fresh limiter, since the first one has been reducing gain. A 0.5 sine peaks at -6 dB,
    // below the -1 dB ceiling, and has to come out bit for bit the same.
    Limiter quiet;
    auto frame = sine(kN, 440, 0.5, kRate);
    auto const before = frame;
    EXPECT_EQ(quiet.process(frame.data(), kN, 1, kRate), 1.0);
    EXPECT_EQ(frame, before);
}

TEST(Limiter, RunsOnlyWithBuiltinProcessing) {
    for (bool builtin : {false, true}) {
        auto chain = Chain::create(kRate);
        chain->apply_setting(kInputMode, 0);
        chain->apply_setting(kClickSuppression, 0);
        chain->apply_setting(kBuiltinProcessing, builtin);
        for (int id : {kEchoCancellation, kNoiseSuppression, kHighPassFilter, kAutomaticGainControl})
            chain->apply_setting(id, 0);
        auto const out = run_blocks(*chain, sine(kBlock * 100, 440, 1.0, kRate));
        if (builtin) {
            EXPECT_LE(peak(out), Limiter::kCeiling);
            EXPECT_LT(chain->stat(kLimiterGainDb), 0);
            EXPECT_EQ(chain->stat(kBuiltinActive), 0);
        } else {
            EXPECT_GT(peak(out), 0.99);
            EXPECT_EQ(chain->stat(kLimiterGainDb), 0);
        }
    }
}

// Voice activity and push-to-talk at the chain's sending decision.
std::unique_ptr<Chain> sending_chain(int mode) {
    auto chain = Chain::create(kRate);
    chain->apply_setting(kInputMode, mode);
    chain->apply_setting(kClickSuppression, 0);
    return chain;
}

// Answers one flag per completed frame. A frame is not a whole number of blocks, so the loop
// notices its end by the change in kFrames; a block is shorter than a frame and completes at most
// one. A rest shorter than a block is dropped.
std::vector<bool> sending_per_frame(Chain& chain, std::vector<float> const& frames_signal,
                                    std::vector<bool> const* pressed = nullptr) {
    std::vector<bool> sending;
    std::vector<float> out(kBlock);
    double frames = chain.stat(kFrames);
    for (size_t b = 0; b + kBlock <= frames_signal.size(); b += kBlock) {
        if (pressed) {
            size_t const frame = b / kN;
            // The flag follows the frame of the block's first sample and has to be set before
            // process_block. With 128-sample blocks, block 37 starts at sample 4736, still in
            // frame 9, and completes that frame with frame 9's flag. Frames past the end of
            // pressed count as released.
            chain.apply_setting(kPushToTalkPressed, frame < pressed->size() && (*pressed)[frame]);
        }
        chain.process_block(frames_signal.data() + b, nullptr, out.data());
        if (chain.stat(kFrames) != frames) {
            frames = chain.stat(kFrames);
            sending.push_back(chain.stat(kSending) != 0);
        }
    }
    return sending;
}

TEST(VoiceActivity, ThresholdAtZeroNeverSends) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadThreshold, 0);
    chain->apply_setting(kVadAutoThreshold, 4);
    auto const sending = sending_per_frame(*chain, sine(kN * 100, 300, 0.9, kRate));
    EXPECT_TRUE(std::none_of(sending.begin(), sending.end(), [](bool s) { return s; }));
}

TEST(VoiceActivity, LevelOnlyModeSendsLoudFramesAndReportsTheLevel) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadAutoThreshold, 4);
    chain->apply_setting(kVadLeading, 0);
    std::vector<float> signal(kN * 50, 0.0f);
    auto const tone = sine(kN * 50, 300, 0.5, kRate);
    signal.insert(signal.end(), tone.begin(), tone.end());
    auto const sending = sending_per_frame(*chain, signal);
    EXPECT_FALSE(sending[10]);
    EXPECT_TRUE(sending.back());
    // The payload is the level in tenths of a dB plus 1000, shifted left by one, with a flag in
    // bit 0. A level of -9 dB is -90 tenths, so 910 and a payload of 1820.
    std::vector<uint32_t> levels;
    for (double e : drain_events(*chain))
        if (event_kind(e) == kEventVadLevel) levels.push_back(event_payload(e));
    ASSERT_EQ(levels.size(), sending.size() / 10);
    for (uint32_t payload : levels) EXPECT_EQ(payload & 1, 0u);  // never "decided" at strictness 4
    EXPECT_EQ(levels.front(), 0u);                               // silence: -100 dB, (-1000 + 1000) * 2
    // 0.5 * rms of a 0.5 sine, smoothed: about -9 dB, or -90 tenths.
    EXPECT_NEAR(static_cast<double>(levels.back() >> 1) - 1000, -90, 2);
}

TEST(VoiceActivity, HangsOverForTheTrailingFrames) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadAutoThreshold, 4);
    chain->apply_setting(kVadLeading, 0);
    chain->apply_setting(kVadTrailing, 7);
    auto signal = sine(kN * 30, 300, 0.5, kRate);
    signal.resize(kN * 80, 0.0f);
    auto const sending = sending_per_frame(*chain, signal);
    size_t last = 0;
    for (size_t i = 0; i < sending.size(); ++i)
        if (sending[i]) last = i;
    // The smoothed level needs a few frames to fall under -40 dB, then 7 more frames are sent.
    EXPECT_GE(last, 30u + 7u);
    // The tone fills frames 0 to 29. Without smoothing, the 7 trailing frames would be 30 to 36,
    // so the lower bound of 37 asks for at least one frame more and the upper bound of 45 allows
    // nine.
    EXPECT_LE(last, 30u + 7u + 8u);
}

TEST(VoiceActivity, LeadingFramesDelayAllAudio) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadAutoThreshold, 4);
    chain->apply_setting(kVadThreshold, -100);  // everything counts as voice
    auto const input = sine(kBlock * 100, 300, 0.5, kRate);
    auto const out = run_blocks(*chain, input);
    size_t const delay = kN + 5 * kN;  // one frame of chain delay plus 50 ms of pre-roll
    for (size_t i = 0; i < delay; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = delay; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], input[i - delay]) << i;
}

TEST(VoiceActivity, EnergyDetectorSendsToneAfterSilence) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadUseDetector, 0);
    std::vector<float> signal(kN * 50);
    Noise noise;
    for (auto& x : signal) x = noise.next(0.0005f);
    auto const tone = sine(kN * 50, 300, 0.3, kRate);
    signal.insert(signal.end(), tone.begin(), tone.end());
    auto const sending = sending_per_frame(*chain, signal);
    EXPECT_FALSE(sending[40]);
    EXPECT_TRUE(sending[90]);
    std::vector<uint32_t> speaking;
    for (double e : drain_events(*chain))
        if (event_kind(e) == kEventVadLevel) speaking.push_back(event_payload(e) & 1);
    EXPECT_EQ(speaking.back(), 1u);
}

TEST(PushToTalk, SendsExactlyTheReleaseDelayAfterRelease) {
    struct Case {
        uint32_t delay;
    } const cases[] = {{0}, {1}, {3}, {20}};
    for (auto const& c : cases) {
        auto chain = sending_chain(kPushToTalk);
        chain->apply_setting(kPttReleaseDelay, c.delay);
        // The key is down in frames 10 to 19. The tone sounds throughout, so a frame is held back
        // because of the key and not for lack of sound.
        std::vector<bool> pressed(60, false);
        for (size_t i = 10; i < 20; ++i) pressed[i] = true;
        auto const sending = sending_per_frame(*chain, sine(kN * 60 + kBlock * 4, 300, 0.3, kRate), &pressed);
        // The frame in which a block toggles the flag is decided with the flag at that frame's last block.
        size_t sent_after_release = 0;
        // Counts from frame 20, the first one released: a delay of 3 sends 20, 21 and 22, while a
        // delay of 0 sends none.
        for (size_t i = 20; i < sending.size(); ++i) sent_after_release += sending[i];
        EXPECT_EQ(sent_after_release, c.delay) << c.delay;
        EXPECT_FALSE(sending[5]) << c.delay;
        EXPECT_TRUE(sending[15]) << c.delay;
    }
}

TEST(InputMode, ChangingTheModeClearsThePreRoll) {
    auto chain = sending_chain(kVoiceActivity);
    chain->apply_setting(kVadAutoThreshold, 4);
    chain->apply_setting(kVadThreshold, -100);
    run_blocks(*chain, sine(kBlock * 75, 300, 0.5, kRate));  // exactly 20 frames: the pre-roll holds tone
    chain->apply_setting(kInputMode, kPushToTalk);
    chain->apply_setting(kPushToTalkPressed, 1);
    // These 15 blocks are four frames of silence. They flush the tone out of the chain's one frame
    // of delay but are fewer than the five pre-roll frames, so they could not displace all of the
    // stored tone by themselves.
    run_blocks(*chain, std::vector<float>(kBlock * 15, 0.0f));
    chain->apply_setting(kInputMode, kVoiceActivity);
    // Without the clearing, the next five frames would replay the tone stored before the switch.
    auto const out = run_blocks(*chain, std::vector<float>(kBlock * 30, 0.0f));
    EXPECT_EQ(peak(out), 0.0);
}

}  // namespace
}  // namespace mic
