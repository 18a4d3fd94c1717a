/*
 * Tests how the chain drives its replaceable engines, and then some of those engines by
 * themselves. In the first part a Script tells scripted engines what to answer and records what
 * the chain asked of them, while the tests feed whole frames and read back audio, statistics and
 * events. This covers creation failures, failing frames, CPU budgets, delayed reconfiguration and
 * the order of the stages. The later tests leave the chain out and measure the resampler, the
 * denoiser and the processing module on synthetic signals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "apm_processor.h"
#include "denoiser.h"
#include "engines.h"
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
// One 10 ms frame at kRate. It is no multiple of the 128-sample block, so frames and blocks line
// up only every 1920 samples.
constexpr size_t kN = 480;

// Scripted engines: what they answer is set by the test, what they saw is recorded.
struct Script {
    bool create_canceller = true;
    bool canceller_fails = false;
    float probability = 1.0f;
    // Counts successful creations only; a refused one returns before the increment.
    int sessions = 0;
    bool create_detector = true;
    bool create_module = true;
    bool module_refuses = false;
    std::vector<uint64_t> reconfigured_at;  // frame numbers of reconfigure calls
    uint64_t capture_frames = 0;
    // One letter per call, n for the canceller and p for the module, in the order the chain made
    // the calls.
    std::string order;
};

// Leaves the samples untouched, so a change of level at the output comes from elsewhere in the
// chain. Like the other scripted engines it keeps a reference, so the Script must outlive the
// chain; the tests declare it first for that reason.
class ScriptedCanceller final : public NoiseCanceller {
public:
    explicit ScriptedCanceller(Script& s) : m_s(s) {}
    bool process(int16_t*, size_t) override {
        m_s.order += "n";
        return !m_s.canceller_fails;
    }
    std::optional<float> voice_probability() const override { return m_s.probability; }

private:
    Script& m_s;
};

class ScriptedCancellerFactory final : public NoiseCancellerFactory {
public:
    explicit ScriptedCancellerFactory(Script& s) : m_s(s) {}
    std::unique_ptr<NoiseCanceller> create(uint32_t, size_t) override {
        // A null pointer stands for an engine that cannot be made, and the chain has to carry on
        // without it.
        if (!m_s.create_canceller) return nullptr;
        ++m_s.sessions;
        return std::make_unique<ScriptedCanceller>(m_s);
    }

private:
    Script& m_s;
};

class ScriptedDetectorFactory final : public SpeechDetectorFactory {
public:
    explicit ScriptedDetectorFactory(Script& s) : m_s(s) {}
    std::unique_ptr<SpeechDetector> create(uint32_t rate) override {
        if (!m_s.create_detector) return nullptr;
        // Only the failure is scripted; otherwise a working detector is handed out.
        return make_rnnoise_detector_factory()->create(rate);
    }

private:
    Script& m_s;
};

class ScriptedModule final : public ProcessingModule {
public:
    explicit ScriptedModule(Script& s) : m_s(s) {}
    uint32_t rate() const override { return kRate; }
    size_t frame_length() const override { return kN; }
    // Stores how many capture frames came before the call, so an entry of 20 means the change
    // arrived ahead of the frame with index 20.
    void reconfigure(ProcessingConfig const&) override { m_s.reconfigured_at.push_back(m_s.capture_frames); }
    void set_stream_delay_ms(uint32_t) override {}
    void analyze_render(float const*, size_t) override {}
    bool process_capture(float* samples, size_t n) override {
        ++m_s.capture_frames;
        m_s.order += "p";
        // The frame is counted and logged before the refusal, but its samples stay as they were,
        // so a test can compare the output with the input.
        if (m_s.module_refuses) return false;
        for (size_t i = 0; i < n; ++i) samples[i] *= 0.5f;
        return true;
    }
    // Three different constants, so a mix-up between the fields would show in the published
    // statistics.
    EchoStatistics statistics() const override { return {12.5, 20.0, 40.0}; }

private:
    Script& m_s;
};

class ScriptedModuleFactory final : public ProcessingModuleFactory {
public:
    explicit ScriptedModuleFactory(Script& s) : m_s(s) {}
    std::unique_ptr<ProcessingModule> create(uint32_t, ProcessingConfig const&) override {
        if (!m_s.create_module) return nullptr;
        return std::make_unique<ScriptedModule>(m_s);
    }

private:
    Script& m_s;
};

// Input mode 0 and no click suppression keep those stages from altering the audio, because several
// tests expect a constant input level to come out exactly equal. The chain owns the factories, but
// the Script stays with the caller.
std::unique_ptr<Chain> scripted_chain(Script& s) {
    ChainDeps deps;
    deps.canceller_factory = std::make_unique<ScriptedCancellerFactory>(s);
    deps.detector_factory = std::make_unique<ScriptedDetectorFactory>(s);
    deps.processing_factory = std::make_unique<ScriptedModuleFactory>(s);
    auto chain = Chain::create(kRate, std::move(deps));
    chain->apply_setting(kInputMode, 0);
    chain->apply_setting(kClickSuppression, 0);
    return chain;
}

// Runs whole frames (15 blocks make 4 frames at 48 kHz).
std::vector<float> run_frames(Chain& chain, size_t frames, float level = 0.25f) {
    // Rounds up to whole blocks: 5 frames take 19 blocks, or 2432 samples, and 32 samples are left
    // over for the next call. Frame counts divisible by 4 leave nothing over.
    size_t const blocks = (frames * kN + kBlock - 1) / kBlock;
    std::vector<float> input(blocks * kBlock, level);
    return run_blocks(chain, input);
}

// Drains the events and drops those of other kinds, so each call sees only what was raised since
// the last one. Two kinds cannot be read in turn from the same run.
std::vector<double> events_of(Chain& chain, EventKind kind) {
    std::vector<double> out;
    for (double e : drain_events(chain))
        if (event_kind(e) == kind) out.push_back(event_payload(e));
    return out;
}

TEST(CpuGuard, TripsAfterTheStrikeLimitOfWindowsOverBudget) {
    using V = CpuGuard::Verdict;
    struct Case {
        double time_per_frame;
        std::vector<V> verdicts;  // one per whole window of 10 frames
    } const cases[] = {
        {50, {V::Ok, V::Ok, V::Ok, V::Ok}},
        {100, {V::Strike, V::Strike, V::Tripped, V::Strike}},
        {150, {V::Strike, V::Strike, V::Tripped, V::Strike}},
    };
    for (auto const& c : cases) {
        // The budget is 100 per frame, a window is 10 frames and the limit is 3 strikes. Only the
        // frame that closes a window can answer something other than Ok. A window exactly at the
        // budget counts as over it, and tripping starts the count afresh, hence the plain Strike
        // in the fourth window.
        CpuGuard guard(100, 10, 3);
        for (V expected : c.verdicts) {
            for (int f = 0; f < 9; ++f) ASSERT_EQ(guard.record(c.time_per_frame, 1), V::Ok);
            EXPECT_EQ(guard.record(c.time_per_frame, 1), expected) << c.time_per_frame;
        }
    }
    // A window under budget clears the strikes.
    CpuGuard guard(100, 1, 2);
    EXPECT_EQ(guard.record(200, 1), V::Strike);
    EXPECT_EQ(guard.record(10, 1), V::Ok);
    // With a limit of 2 this call would already trip if the cheap window before it had not reset
    // the count.
    EXPECT_EQ(guard.record(200, 1), V::Strike);
    EXPECT_EQ(guard.record(200, 1), V::Tripped);
}

TEST(NoiseCanceller, CpuOveruseSwitchesItOffWithErrorOne) {
    // A frame spans 3.75 blocks, so 2000 us a block makes 7500 us a frame and 2500 makes 9375. The
    // canceller's budget lies between the two.
    struct Case {
        double block_us;
        bool trips;
    } const cases[] = {{2000, false}, {2500, true}};
    for (auto const& c : cases) {
        Script s;
        auto chain = scripted_chain(s);
        chain->apply_setting(kNoiseCancellation, 1);
        std::vector<float> block(kBlock, 0.1f), out(kBlock);
        // Three one-second windows: 3 * 100 frames of 480 samples in 128-sample blocks.
        for (int b = 0; b < 1200; ++b) {
            // The 1200 blocks hold 320 frames: enough to close the third window at frame 300, too
            // few to close a fourth.
            chain->process_block(block.data(), nullptr, out.data());
            chain->report_block_time_us(c.block_us);
        }
        auto const errors = events_of(*chain, kEventError);
        EXPECT_EQ(errors, c.trips ? std::vector<double>{1} : std::vector<double>{}) << c.block_us;
        EXPECT_EQ(chain->stat(kNoiseCancellationEnabled), c.trips ? 0 : 1) << c.block_us;
        // Further frames after the trip show that the chain does not bring the canceller back by
        // itself, even though the test never changed the setting.
        run_frames(*chain, 4);
        EXPECT_EQ(chain->stat(kNoiseCancellerActive), c.trips ? 0 : 1) << c.block_us;
        EXPECT_EQ(chain->stat(kNoiseCancellationEnabled), c.trips ? 0 : 1) << c.block_us;
        EXPECT_EQ(chain->stat(kLastError), c.trips ? 1 : 0) << c.block_us;
    }
}

TEST(NoiseCanceller, SessionThatCannotBeMadeSwitchesItOffWithErrorFive) {
    Script s;
    s.create_canceller = false;
    auto chain = scripted_chain(s);
    chain->apply_setting(kNoiseCancellation, 1);
    auto const input_level = 0.25f;
    auto const out = run_frames(*chain, 8, input_level);
    // One event for eight frames, so the failed creation is not reported again on every frame.
    EXPECT_EQ(events_of(*chain, kEventError), std::vector<double>{5});
    EXPECT_EQ(chain->stat(kLastError), 5);
    EXPECT_EQ(chain->stat(kNoiseCancellationEnabled), 0);
    EXPECT_EQ(out.back(), input_level);  // the audio went on
}

TEST(NoiseCanceller, OffAndOnAgainMakesANewSession) {
    Script s;
    auto chain = scripted_chain(s);
    chain->apply_setting(kNoiseCancellation, 1);
    run_frames(*chain, 4);
    chain->apply_setting(kNoiseCancellation, 0);
    // Frames run after each change so that the off state takes effect before the canceller is
    // switched on again.
    run_frames(*chain, 4);
    EXPECT_EQ(chain->stat(kNoiseCancellerActive), 0);
    chain->apply_setting(kNoiseCancellation, 1);
    run_frames(*chain, 4);
    // The payload is the sample rate, and there is one event for each of the two sessions.
    EXPECT_EQ(events_of(*chain, kEventSessionCreated), (std::vector<double>{kRate, kRate}));
    EXPECT_EQ(s.sessions, 2);
    // Setting 30 changing drops the session too.
    chain->apply_setting(kAlternativeCanceller, 0);
    run_frames(*chain, 4);
    // At 0 no new session appears although noise cancellation is still on; the third one is made
    // only when the setting returns to 1.
    EXPECT_EQ(s.sessions, 2);
    chain->apply_setting(kAlternativeCanceller, 1);
    run_frames(*chain, 4);
    EXPECT_EQ(s.sessions, 3);
}

TEST(NoiseCanceller, MutedSkipOnlyWhenAsked) {
    for (bool skip : {false, true}) {
        Script s;
        auto chain = scripted_chain(s);
        chain->apply_setting(kNoiseCancellation, 1);
        chain->apply_setting(kSkipNoiseCancellationIfMuted, skip);
        chain->apply_setting(kMuted, 1);
        run_frames(*chain, 8);
        // Muting alone does not rest the canceller: without the skip setting it still works on all
        // 8 frames.
        EXPECT_EQ(chain->stat(kNoiseCancellerFrames), skip ? 0 : 8) << skip;
    }
}

TEST(NoiseCanceller, FailedFramesPassAndAreReportedOnTheFirstAndEveryHundredth) {
    Script s;
    s.canceller_fails = true;
    auto chain = scripted_chain(s);
    chain->apply_setting(kNoiseCancellation, 1);
    auto const out = run_frames(*chain, 204, 0.25f);
    EXPECT_EQ(chain->stat(kNoiseCancellationFailures), 204);
    EXPECT_EQ(events_of(*chain, kEventNoiseCancellationFailed).size(), 3u);  // 1st, 101st, 201st
    // The input level survives, so a failed frame goes out unprocessed and not silenced.
    EXPECT_EQ(out.back(), 0.25f);
    EXPECT_EQ(chain->stat(kResidualGainDb), 0);
}

TEST(ResidualSuppression, SettlesAtTheFloorForNoiseAndOpensWithinAMillisecondForVoice) {
    // The floor follows the percentage at 0.2 dB a point, so 50 gives -10 dB and 0 leaves the gain
    // alone.
    struct Case {
        uint32_t percent;
        double floor_db;
    } const cases[] = {{100, -20}, {50, -10}, {0, 0}};
    for (auto const& c : cases) {
        Script s;
        s.probability = 0;
        auto chain = scripted_chain(s);
        chain->apply_setting(kNoiseCancellation, 1);
        chain->apply_setting(kResidualSuppression, c.percent);
        // One second of frames is long enough for the gain to sink to within 0.001 dB of its
        // floor.
        run_frames(*chain, 100);
        EXPECT_NEAR(chain->stat(kResidualGainDb), c.floor_db, 1e-3) << c.percent;
        s.probability = 0.6f;
        std::vector<float> out = run_frames(*chain, 4, 0.5f);
        // Opening is far quicker than closing: four frames at probability 0.6 bring the gain back
        // to 0 dB within a billionth.
        EXPECT_NEAR(chain->stat(kResidualGainDb), 0, 1e-9) << c.percent;
    }
    // The ramp up: the 48th sample after the change is at full gain.
    Script s;
    s.probability = 0;
    auto chain = scripted_chain(s);
    chain->apply_setting(kNoiseCancellation, 1);
    chain->apply_setting(kResidualSuppression, 100);
    // Takes 372 blocks, which is 96 samples more than 99 frames. The next frame therefore starts
    // with samples at the old level of 0.25 and goes on with those at 0.5.
    run_frames(*chain, 99);
    s.probability = 1;
    std::vector<float> block(kBlock, 0.5f), out(kBlock);
    std::vector<float> all;
    for (int b = 0; b < 15; ++b) {
        chain->process_block(block.data(), nullptr, out.data());
        all.insert(all.end(), out.begin(), out.end());
    }
    // The scripted canceller leaves the 16-bit value as it was: 0.5 survives exactly.
    size_t first_full = 0;
    // Searching for the first exact 0.5 spares the test from knowing the chain's delay. Earlier
    // samples are lower, from the old input level or from a gain that is still rising.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == 0.5f) {
            first_full = i;
            break;
        }
    // The index stays 0 when no sample reached full level, so this catches that case and also
    // keeps the look at the sample before it in range.
    ASSERT_GT(first_full, 0u);
    EXPECT_LT(all[first_full - 1], 0.5f);
    // Another 47 samples on, just under a millisecond at 48 kHz, the gain still stands at full.
    EXPECT_EQ(all[first_full + 47], 0.5f);
}

TEST(ProcessingModule, NoModuleWhenEveryFeatureIsOff) {
    Script s;
    auto chain = scripted_chain(s);
    chain->apply_setting(kBuiltinProcessing, 1);
    run_frames(*chain, 4);
    EXPECT_EQ(chain->stat(kBuiltinActive), 1);
    // All four have to go off, since the chain keeps a module while one of them is wanted.
    for (int id : {kEchoCancellation, kNoiseSuppression, kHighPassFilter, kAutomaticGainControl})
        chain->apply_setting(id, 0);
    run_frames(*chain, 4);
    EXPECT_EQ(chain->stat(kBuiltinActive), 0);
    // Still the four frames from the first run, so none reached the module once the features were
    // off.
    EXPECT_EQ(chain->stat(kBuiltinFrames), 4);
}

TEST(ProcessingModule, ConfigurationChangesWaitTwentyFramesSinceTheLast) {
    Script s;
    auto chain = scripted_chain(s);
    chain->apply_setting(kBuiltinProcessing, 1);
    run_frames(*chain, 5);  // the module is made at frame 0
    chain->apply_setting(kNoiseSuppressionLevel, 1);
    // Runs on to frame 45, so a needless second reconfigure at frame 40 would show up in the
    // count.
    run_frames(*chain, 40);
    // Asked for at frame 5, the change reaches the module 15 frames later, before it processes frame 20.
    ASSERT_EQ(s.reconfigured_at.size(), 1u);
    EXPECT_EQ(s.reconfigured_at[0], 20u);
}

TEST(ProcessingModule, FailuresPassTheFrameAndAreReportedEveryHundred) {
    Script s;
    s.module_refuses = true;
    auto chain = scripted_chain(s);
    chain->apply_setting(kBuiltinProcessing, 1);
    // The high-pass filter stays on, because with all four features off there would be no module
    // left to refuse a frame.
    for (int id : {kEchoCancellation, kNoiseSuppression, kAutomaticGainControl}) chain->apply_setting(id, 0);
    auto const out = run_frames(*chain, 120, 0.25f);
    EXPECT_EQ(chain->stat(kBuiltinFailures), 120);
    // The first and the 101st of the 120 failures.
    EXPECT_EQ(events_of(*chain, kEventProcessingFailed).size(), 2u);
    EXPECT_EQ(out.back(), 0.25f);
    // The second chain shares the script, but here the module cannot even be made. Every frame
    // still counts as a failure, while the active flag stays 0.
    s.create_module = false;
    auto chain2 = scripted_chain(s);
    chain2->apply_setting(kBuiltinProcessing, 1);
    run_frames(*chain2, 8);
    EXPECT_EQ(chain2->stat(kBuiltinFailures), 8);
    EXPECT_EQ(chain2->stat(kBuiltinActive), 0);
}

TEST(ProcessingModule, EchoStatisticsEveryHundredFrames) {
    Script s;
    auto chain = scripted_chain(s);
    chain->apply_setting(kBuiltinProcessing, 1);
    run_frames(*chain, 96);
    // NaN marks a figure that has not been read yet. The 96 frames fill whole blocks and stop
    // short of the hundredth, which the next four complete.
    EXPECT_TRUE(std::isnan(chain->stat(kErlDb)));
    run_frames(*chain, 4);
    EXPECT_EQ(chain->stat(kErlDb), 12.5);
    EXPECT_EQ(chain->stat(kErleDb), 20.0);
    EXPECT_EQ(chain->stat(kEchoDelayMs), 40.0);
}

TEST(ProcessingModule, OrderOfTheTwoCancellers) {
    for (bool during : {false, true}) {
        Script s;
        auto chain = scripted_chain(s);
        chain->apply_setting(kBuiltinProcessing, 1);
        chain->apply_setting(kNoiseCancellation, 1);
        chain->apply_setting(kNoiseCancellationDuringProcessing, during);
        run_frames(*chain, 4);
        // The setting swaps the two within each frame: by default the canceller hears the
        // microphone before the module does, otherwise it gets the module's output.
        EXPECT_EQ(s.order, during ? "pnpnpnpn" : "npnpnpnp");
    }
}

TEST(GainControllerGroup, CorrectionRaisesTheEventOncePerEntry) {
    Script s;
    auto chain = scripted_chain(s);
    // Each step runs four frames so that the chain acts on the value, then counts only the events
    // raised since the step before.
    auto step = [&](int id, double value) {
        chain->apply_setting(id, value);
        run_frames(*chain, 4);
        return events_of(*chain, kEventAgcConfigInvalid).size();
    };
    EXPECT_EQ(step(kMaxGainDb, 0), 1u);
    EXPECT_EQ(step(kHeadroomDb, 7), 0u);  // still invalid: no second event
    EXPECT_EQ(step(kMaxGainDb, 20), 0u);
    EXPECT_EQ(step(kMaxGainDb, NAN), 1u);
    EXPECT_EQ(step(kMaxGainDb, 20), 0u);
    EXPECT_EQ(step(kInitialGainDb, 30), 1u);  // above the maximum gain of 20
}

TEST(GainControllerGroup, ValidatesEachField) {
    // Finite values move to the nearest bound, such as 30 to 20 or -120 to -90. NaN and infinity
    // have no nearest bound and fall back to the defaults of 5 and -50.
    struct Case {
        int id;
        float raw;
        float AgcGroup::*field;
        float expected;
    } const cases[] = {
        {kHeadroomDb, 30, &AgcGroup::headroom_db, 20},
        {kHeadroomDb, NAN, &AgcGroup::headroom_db, 5},
        {kMaxGainDb, 0, &AgcGroup::max_gain_db, 1},
        {kMaxGainChangeDbPerSecond, 0, &AgcGroup::max_gain_change_db_per_second, 0.5f},
        {kMaxOutputNoiseLevelDbfs, INFINITY, &AgcGroup::max_output_noise_level_dbfs, -50},
        {kMaxOutputNoiseLevelDbfs, -120, &AgcGroup::max_output_noise_level_dbfs, -90},
        {kFixedGainDb, 60, &AgcGroup::fixed_gain_db, 49.5f},
        {kInitialGainDb, -4, &AgcGroup::initial_gain_db, 0},
    };
    for (auto const& c : cases) {
        SettingValues values = default_settings();
        // Written straight into the values, past apply_setting, so the validator gets the raw
        // number.
        values.v[static_cast<size_t>(c.id)] = c.raw;
        bool corrected = false;
        AgcGroup const group = validate_agc_group(values, corrected);
        EXPECT_EQ(group.*(c.field), c.expected) << c.id;
        EXPECT_TRUE(corrected) << c.id;
    }
    // Starts as true to show that the validator itself writes false for a good group and does not
    // merely leave the flag alone.
    bool corrected = true;
    EXPECT_EQ(validate_agc_group(default_settings(), corrected), AgcGroup{});
    EXPECT_FALSE(corrected);
}

TEST(SpeechDetector, CreationFailureLeavesTheChainOnTheEnergyDetector) {
    Script s;
    s.create_detector = false;
    auto chain = scripted_chain(s);
    chain->apply_setting(kInputMode, kVoiceActivity);
    run_frames(*chain, 8);
    EXPECT_EQ(events_of(*chain, kEventError), std::vector<double>{5});
    EXPECT_EQ(chain->stat(kDetectorActive), 0);
    // All eight frames went through, so the missing detector did not hold up the audio.
    EXPECT_EQ(chain->stat(kFrames), 8);
    // It stays failed until the settings stop needing it, then is tried again.
    chain->apply_setting(kVadUseDetector, 0);
    run_frames(*chain, 4);
    s.create_detector = true;
    chain->apply_setting(kVadUseDetector, 1);
    run_frames(*chain, 4);
    EXPECT_EQ(chain->stat(kDetectorActive), 1);
}

// A precise clock that moves on by a fixed step at every reading.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double step) : m_step(step) {}
    // Two readings in a row differ by exactly one step, so the step sets the duration measured
    // between them, whatever the speed of the machine.
    double now_us() override { return m_now += m_step; }
    bool is_precise() const override { return true; }

private:
    double m_step;
    double m_now = 0;
};

TEST(SpeechDetector, OverItsBudgetWithAPreciseClockItGivesWayToTheEnergyDetector) {
    // The two steps lie on either side of the detector's budget: 4 ms is still accepted, 6 ms
    // makes it give way with error 3.
    struct Case {
        double step_us;
        bool trips;
    } const cases[] = {{4000, false}, {6000, true}};
    for (auto const& c : cases) {
        Script s;
        // Built by hand because scripted_chain takes no clock. The settings stay at their
        // defaults, with which the detector is in use, as the 4000 us case confirms.
        ChainDeps deps;
        deps.canceller_factory = std::make_unique<ScriptedCancellerFactory>(s);
        deps.detector_factory = std::make_unique<ScriptedDetectorFactory>(s);
        deps.processing_factory = std::make_unique<ScriptedModuleFactory>(s);
        deps.clock = std::make_unique<SteppingClock>(c.step_us);
        auto chain = Chain::create(kRate, std::move(deps));
        run_frames(*chain, 120);
        EXPECT_EQ(events_of(*chain, kEventError), c.trips ? std::vector<double>{3} : std::vector<double>{});
        EXPECT_EQ(chain->stat(kDetectorActive), c.trips ? 0 : 1) << c.step_us;
        EXPECT_EQ(chain->stat(kLastError), c.trips ? 3 : 0) << c.step_us;
        EXPECT_GT(chain->stat(kChainTimeUs), 0) << c.step_us;
    }
}

TEST(LinearResampler, FollowsTheSpecifiedPositions) {
    LinearResampler up;
    std::vector<float> in(160), mid(480), back(160);
    // On a ramp each value equals its own index, so an output sample shows directly which input
    // position it was taken from.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
    up.process(in.data(), 160, mid.data(), 480);
    // Position t = q*j - 1 with q = 1/3: output j=3 lands on input 0, j=6 on input 1.
    EXPECT_FLOAT_EQ(mid[2], 0.0f);
    EXPECT_FLOAT_EQ(mid[5], 1.0f);
    EXPECT_FLOAT_EQ(mid[0], 1.0f / 3.0f * 0.0f);  // from the previous call's last sample (0)
    // Output j=480 lands on 480/3 - 1 = 159, the last input sample, so one call uses up its whole
    // input.
    EXPECT_FLOAT_EQ(mid[479], 159.0f);
    LinearResampler down;
    down.process(mid.data(), 480, back.data(), 160);
    // On the way down q is 3, so j=1 reads position 2, where the first pass had put input 0. The
    // round trip therefore adds no shift.
    for (size_t i = 0; i < 160; ++i) EXPECT_NEAR(back[i], in[i], 1e-4) << i;
    // Filled with ones, so zeros afterwards prove that a call without input still writes its
    // output.
    std::vector<float> zeros(4, 1.0f);
    down.process(in.data(), 0, zeros.data(), 4);
    EXPECT_EQ(zeros, std::vector<float>(4, 0.0f));
}

TEST(Denoiser, SessionWorksAtTheFrameLengthOfItsRateOnly) {
    RnnoiseFactory factory;
    for (uint32_t rate : {16000u, 44100u, 48000u}) {
        // A hundredth of the rate is 10 ms: 160, 441 or 480 samples. One sample less must be
        // refused.
        auto canceller = factory.create(rate, rate / 100);
        ASSERT_NE(canceller, nullptr) << rate;
        std::vector<int16_t> buffer(rate / 100, 1000);
        EXPECT_TRUE(canceller->process(buffer.data(), buffer.size())) << rate;
        EXPECT_FALSE(canceller->process(buffer.data(), buffer.size() - 1)) << rate;
    }
    // The length fits the rate here, so it is the rate itself that is turned down.
    EXPECT_EQ(factory.create(22050, 220), nullptr);
}

TEST(Denoiser, LowersSteadyNoiseAndHearsATone) {
    RnnoiseFactory factory;
    auto canceller = factory.create(kRate, kN);
    Noise noise;
    std::vector<int16_t> frame(kN);
    double in_power = 0, out_power = 0;
    double hum = 0;  // a fan's low broadband hum
    for (int f = 0; f < 200; ++f) {
        double frame_in = 0, frame_out = 0;
        for (auto& x : frame) {
            // A one-pole low-pass: each sample keeps 95% of the last value, which leaves mostly
            // low frequencies.
            hum = 0.95 * hum + 0.05 * noise.next(4000);
            x = static_cast<int16_t>(hum);
            frame_in += static_cast<double>(x) * x;
        }
        ASSERT_TRUE(canceller->process(frame.data(), kN));
        for (auto x : frame) frame_out += static_cast<double>(x) * x;
        // The first 100 frames, one second, give the noise estimate time to settle and are left
        // out of the measurement.
        if (f >= 100) in_power += frame_in, out_power += frame_out;
    }
    // Below -10 dB, less than a tenth of the noise power is left.
    EXPECT_LT(10 * std::log10(out_power / in_power), -10);
    EXPECT_LT(*canceller->voice_probability(), 0.3f);
    for (int f = 0; f < 10; ++f) {
        // The offset f * kN continues the tone where the last frame ended; restarting it each time
        // would add clicks.
        auto const tone = sine(kN, 300, 8000, kRate, f * kN);
        for (size_t i = 0; i < kN; ++i) frame[i] = static_cast<int16_t>(tone[i] + noise.next(1000));
        ASSERT_TRUE(canceller->process(frame.data(), kN));
    }
    EXPECT_GT(*canceller->voice_probability(), 0.9f);
}

TEST(ProcessingModule, EchoCancellerLearnsADirectEchoPathAndReportsItsFigures) {
    ProcessingConfig config;
    // Only the echo canceller stays on, so the measured drop in power cannot come from another
    // stage.
    config.noise_suppression = config.high_pass_filter = config.gain_control = false;
    auto module = ApmProcessor::create(16000, config);
    ASSERT_TRUE(module);
    Noise noise;
    std::vector<float> far(160), capture(160);
    double in_power = 0, out_power = 0;
    for (int f = 0; f < 500; ++f) {
        for (auto& x : far) x = noise.next(0.3f);
        // The echo is the far end at half level without delay, and no near-end voice is mixed in.
        // Everything left in the output is therefore uncancelled echo, and the delay should read
        // close to 0.
        for (size_t i = 0; i < 160; ++i) capture[i] = 0.5f * far[i];
        // The reference goes in ahead of the capture frame that holds its echo.
        module->analyze_render(far.data(), far.size());
        // The input power has to be summed before the call, which overwrites the frame. The first
        // 400 frames, four seconds, are left for the filter to adapt.
        if (f >= 400)
            for (float x : capture) in_power += static_cast<double>(x) * x;
        ASSERT_TRUE(module->process_capture(capture.data(), capture.size()));
        if (f >= 400)
            for (float x : capture) out_power += static_cast<double>(x) * x;
    }
    // Below -20 dB, less than a hundredth of the echo's power remains.
    EXPECT_LT(10 * std::log10(out_power / in_power), -20);
    EchoStatistics const stats = module->statistics();
    ASSERT_TRUE(stats.erle_db.has_value());
    ASSERT_TRUE(stats.erl_db.has_value());
    ASSERT_TRUE(stats.delay_ms.has_value());
    EXPECT_NEAR(*stats.delay_ms, 0.0, 10);
    // A frame at 16 kHz is 160 samples, so 100 must be refused.
    EXPECT_FALSE(module->process_capture(capture.data(), 100));
}

TEST(ProcessingModule, FixedGainOfTheGainController) {
    for (float gain_db : {0.0f, 6.0f}) {
        ProcessingConfig config;
        config.echo_cancellation = config.noise_suppression = config.high_pass_filter = false;
        // Without the adaptive part the fixed gain alone decides the level, which makes the
        // expected ratio exact.
        config.adaptive_digital = false;
        config.fixed_gain_db = gain_db;
        auto module = ApmProcessor::create(kRate, config);
        ASSERT_TRUE(module);
        double in_power = 0, out_power = 0;
        for (int f = 0; f < 100; ++f) {
            // An amplitude of 0.03 becomes about 0.06 at 6 dB, far from full scale, so the peaks
            // leave plenty of headroom.
            auto frame = sine(kN, 440, 0.03f, kRate, f * kN);
            if (f >= 50)
                for (float x : frame) in_power += static_cast<double>(x) * x;
            ASSERT_TRUE(module->process_capture(frame.data(), kN));
            if (f >= 50)
                for (float x : frame) out_power += static_cast<double>(x) * x;
        }
        // The ratio of powers in dB equals the gain in dB: 6 dB is about four times the power, and
        // 0 dB must leave the level alone.
        EXPECT_NEAR(10 * std::log10(out_power / in_power), gain_db, 0.2) << gain_db;
    }
}

TEST(ProcessingModule, NoEchoFiguresWithoutTheEchoCanceller) {
    ProcessingConfig config;
    config.echo_cancellation = false;
    auto module = ApmProcessor::create(48000, config);
    ASSERT_TRUE(module);
    std::vector<float> capture(kN, 0.1f);
    module->process_capture(capture.data(), kN);
    // The figure is absent, not zero, so a reader can tell an unmeasured value from a bad one.
    EXPECT_FALSE(module->statistics().erle_db.has_value());
}

}  // namespace
}  // namespace mic
