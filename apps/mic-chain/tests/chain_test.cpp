/*
 * Drives the microphone chain through its public calls and checks what comes back as samples,
 * statistics and events. Audio goes in as blocks of kBlock samples, is gathered into 10 ms frames
 * of rate / 100 samples, and comes out one frame late, so most expected numbers here are frame
 * counts derived from block counts. Settings are applied before the blocks they should affect;
 * statistics and events are read after them. Conversion of settings and the event ring are also
 * tested on their own, without a chain. Each test builds its own objects, so the tests can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mic_chain.h"
#include "test_signals.h"

namespace mic {
namespace {

using testing::drain_events;
using testing::event_kind;
using testing::event_payload;
using testing::run_blocks;
using testing::sine;

// Plain pass-through: no gating, no stages that change the signal.
std::unique_ptr<Chain> bare_chain(uint32_t rate) {
    // The rate must be one that Chain::create accepts, because it returns null for others and the
    // result is used at once.
    auto chain = Chain::create(rate);
    chain->apply_setting(kInputMode, 0);  // unknown mode: every frame is sent
    chain->apply_setting(kClickSuppression, 0);
    return chain;
}

TEST(ChainCreate, RefusesRatesOutsideTheRangeOrNotWholeHundreds) {
    // Both ends of the range count as valid. 22050 lies inside it but would need frames of 220.5
    // samples, while 44100 gives a whole 441.
    struct Case {
        uint32_t rate;
        bool ok;
    } const cases[] = {{8000, true},  {16000, true},  {44100, true},   {48000, true}, {192000, true},
                       {7900, false}, {22050, false}, {192100, false}, {0, false}};
    for (auto const& c : cases) EXPECT_EQ(Chain::create(c.rate) != nullptr, c.ok) << c.rate;
}

TEST(ChainBlocks, DelaysByExactlyOneFrame) {
    for (uint32_t rate : {48000u, 44100u, 16000u, 8000u}) {
        auto chain = bare_chain(rate);
        size_t const n = rate / 100;
        std::vector<float> input(kBlock * 200);
        // The ramp runs from 0.0005 to 0.5 and is never zero, so the leading silence can't be
        // mistaken for signal. Its period of 1000 samples is longer than the largest frame here
        // (480), so a shift by a wrong number of samples shows up.
        for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>((i % 1000) + 1) / 2000.0f;
        auto const out = run_blocks(*chain, input);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], 0.0f) << rate << " at " << i;
        for (size_t i = n; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], input[i - n]) << rate << " at " << i;
        // Integer division drops the unfinished last frame: 25600 samples at 48000 Hz make 53
        // frames, with 160 samples left waiting.
        EXPECT_EQ(chain->stat(kFrames), static_cast<double>(input.size() / n)) << rate;
    }
}

TEST(ChainBlocks, FirstFrameAt48kIsProcessedInTheFourthBlock) {
    auto chain = bare_chain(48000);
    std::vector<float> block(kBlock, 0.25f), out(kBlock);
    // Three blocks hold 384 samples, short of the 480 a frame needs. The fourth brings 512, which
    // completes one frame and leaves 32 for the next.
    for (int b = 0; b < 3; ++b) {
        chain->process_block(block.data(), nullptr, out.data());
        EXPECT_EQ(chain->stat(kFrames), 0);
    }
    chain->process_block(block.data(), nullptr, out.data());
    EXPECT_EQ(chain->stat(kFrames), 1);
}

TEST(ChainSettings, ConvertsAndRefusesById) {
    auto chain = Chain::create(48000);
    // Only the id decides acceptance. Values out of range, and even NaN, are accepted for a known
    // id.
    struct Case {
        int id;
        double value;
        bool accepted;
    } const cases[] = {{12, 1, false},           {37, 1, false},
                       {-1, 1, false},           {99, 1, false},
                       {102, 1, false},          {kInputMode, 300, true},
                       {kVadLeading, 250, true}, {kVadThreshold, 5, true},
                       {kMuted, 1, true},        {kPushToTalkPressed, 1, true},
                       {kMaxGainDb, NAN, true}};
    for (auto const& c : cases) EXPECT_EQ(chain->apply_setting(c.id, c.value), c.accepted) << c.id;
}

TEST(ChainSettings, LiveFlagsLeaveTheGenerationAlone) {
    auto chain = Chain::create(48000);
    uint64_t const before = chain->settings_generation();
    chain->apply_setting(kMuted, 1);
    chain->apply_setting(kPushToTalkPressed, 1);
    // The two live flags must not count as a settings change, whereas an ordinary setting moves
    // the generation by one and a refused id leaves it as it was.
    EXPECT_EQ(chain->settings_generation(), before);
    chain->apply_setting(kGateThreshold, -30);
    EXPECT_EQ(chain->settings_generation(), before + 1);
    chain->apply_setting(12, 1);
    EXPECT_EQ(chain->settings_generation(), before + 1);
}

TEST(SettingConversion, FollowsTheTypeOfEachId) {
    // Numbers are clamped to the limits of their id and whole-number settings lose their fraction,
    // so 12.9 becomes 12. NaN has no single meaning: it switches a flag on but turns the release
    // delay into 0.
    struct Case {
        int id;
        double value;
        float stored;
    } const cases[] = {
        {kInputMode, 300, 255},         {kVadLeading, 250, 100},
        {kVadThreshold, 5, 0},          {kVadThreshold, -500, -100},
        {kVadTrailing, -3, 0},          {kVadTrailing, 12.9, 12},
        {kEchoCancellation, 0, 0},      {kEchoCancellation, NAN, 1},
        {kPttReleaseDelay, NAN, 0},     {kGateRatio, 0, 1},
        {kGateFloor, -90, -60},         {kHeadroomDb, 99, 99},
        {kNoiseSuppressionLevel, 7, 3}, {kStreamDelayMs, 1e12, 500},
    };
    for (auto const& c : cases) {
        SharedSettings settings;
        ASSERT_TRUE(settings.apply(c.id, c.value));
        EXPECT_EQ(settings.snapshot()[c.id], c.stored) << c.id << " " << c.value;
    }
    // The gate threshold keeps NaN as a value of its own. It can't join the table above, since NaN
    // never compares equal to itself.
    SharedSettings settings;
    settings.apply(kGateThreshold, NAN);
    EXPECT_TRUE(std::isnan(settings.snapshot()[kGateThreshold]));
}

TEST(ChainStats, UnknownIdsAndBackendSlotsReadZero) {
    auto chain = Chain::create(48000);
    for (int id : {25, 26, 31, -1, 1000}) EXPECT_EQ(chain->stat(id), 0) << id;
    EXPECT_TRUE(std::isnan(chain->stat(kErlDb)));
    EXPECT_EQ(chain->stat(kLevelAvgDb), -100);
}

TEST(ChainStats, LevelsInDbfs) {
    auto chain = bare_chain(48000);
    // A full-scale sine has a mean square of 1/2: -3.01 dBFS.
    run_blocks(*chain, sine(kBlock * 40, 1000, 1.0, 48000));
    // A 1000 Hz sine has 48 samples per period, so each 480-sample frame holds ten whole periods
    // and the frame level matches the average.
    EXPECT_NEAR(chain->stat(kLevelDb), -3.0103, 0.01);
    EXPECT_NEAR(chain->stat(kLevelAvgDb), -3.0103, 0.01);
    auto silent = bare_chain(48000);
    run_blocks(*silent, std::vector<float>(kBlock * 40, 0.0f));
    // Silence would be minus infinity in decibels; the readings stop at -100 instead.
    EXPECT_EQ(silent->stat(kLevelDb), -100);
    EXPECT_EQ(silent->stat(kOutputLevelAvgDb), -100);
}

TEST(ChainEvents, RingHolds64AndDropsTheRest) {
    EventRing ring;
    // The payloads number the events, which shows that a full ring keeps the oldest 64 (0 to 63)
    // and loses the newcomer, 64.
    for (uint32_t i = 0; i < 65; ++i) ring.raise(kEventSessionCreated, i);
    for (uint32_t i = 0; i < 64; ++i) {
        double const e = ring.poll();
        EXPECT_EQ(event_kind(e), kEventSessionCreated);
        EXPECT_EQ(event_payload(e), i);
    }
    EXPECT_EQ(ring.poll(), 0);
}

TEST(ChainEvents, ErrorWithUnknownCodeIsConsumedAsNothing) {
    EventRing ring;
    ring.raise(kEventError, 2);
    ring.raise(kEventError, 5);
    // A zero from poll doesn't prove that the ring is empty: the unknown code 2 uses up one poll,
    // and the next still delivers code 5. An event carries its kind above bit 32 and its payload
    // below, which a double holds exactly.
    EXPECT_EQ(ring.poll(), 0);
    EXPECT_EQ(ring.poll(), static_cast<double>((uint64_t{1} << 32) | 5));
}

TEST(ChainEvents, StatsWindowEveryThousandFrames) {
    auto chain = bare_chain(16000);
    std::vector<float> input(160 * 2000);
    run_blocks(*chain, input);
    int windows = 0;
    for (double e : drain_events(*chain)) windows += event_kind(e) == kEventStatsWindow;
    // 320000 samples at 160 per frame are 2000 frames, hence two windows.
    EXPECT_EQ(windows, static_cast<int>(chain->stat(kFrames)) / 1000);
}

TEST(ChainEvents, UnknownInputModeOncePerValue) {
    auto chain = Chain::create(48000);
    chain->apply_setting(kInputMode, 7);
    run_blocks(*chain, std::vector<float>(kBlock * 20));
    chain->apply_setting(kInputMode, 9);
    run_blocks(*chain, std::vector<float>(kBlock * 20));
    // Going back to 7 after 9 must stay quiet, so remembering just the last reported mode would
    // not be enough.
    chain->apply_setting(kInputMode, 7);
    run_blocks(*chain, std::vector<float>(kBlock * 20));
    std::vector<uint32_t> modes;
    for (double e : drain_events(*chain))
        if (event_kind(e) == kEventUnknownInputMode) modes.push_back(event_payload(e));
    EXPECT_EQ(modes, (std::vector<uint32_t>{7, 9}));
}

TEST(ChainEvents, NoInputFollowsTheAverageLevel) {
    auto chain = bare_chain(48000);
    chain->apply_setting(kNoInputThreshold, -60);
    run_blocks(*chain, std::vector<float>(kBlock * 100));
    EXPECT_EQ(chain->stat(kNoInput), 1);
    // A sine of amplitude 0.5 has a mean square of 1/8, about -9 dBFS, well above the -60
    // threshold. The run is long enough for the average to climb out of the silence before it.
    run_blocks(*chain, sine(kBlock * 200, 440, 0.5, 48000));
    EXPECT_EQ(chain->stat(kNoInput), 0);
    std::vector<uint32_t> payloads;
    for (double e : drain_events(*chain))
        if (event_kind(e) == kEventNoInput) payloads.push_back(event_payload(e));
    // One event per change of state, not one per frame.
    EXPECT_EQ(payloads, (std::vector<uint32_t>{1, 0}));
}

TEST(ChainFarEnd, CountsUnderrunsWhenTheFarEndStops) {
    auto chain = bare_chain(48000);
    std::vector<float> block(kBlock, 0.1f), out(kBlock);
    chain->process_block(block.data(), block.data(), out.data());
    for (int i = 0; i < 40; ++i) chain->process_block(block.data(), nullptr, out.data());
    // 41 blocks make 10 frames; only the first had 128 far-end samples, less than a frame.
    EXPECT_EQ(chain->stat(kRenderUnderruns), 10);
}

TEST(ChainTiming, BlockTimesAddUpAndBadValuesAreIgnored) {
    auto chain = Chain::create(48000);
    // Only 10.7 and 5.0 count, and the total reads as whole microseconds, 15. A NaN or infinity
    // let into the sum would spoil it for good.
    for (double t : {10.7, 5.0, -1.0, double(INFINITY), double(NAN)}) chain->report_block_time_us(t);
    EXPECT_EQ(chain->stat(kChainTimeUs), 15);
    EXPECT_EQ(chain->stat(kNoiseCancellerTimeUs), 0);
}

}  // namespace
}  // namespace mic

namespace mic {
namespace {

// Every stage switched on at every kind of rate: the chain keeps up its one-frame rhythm and stays finite.
TEST(ChainStages, AllStagesAtEveryRateStayFiniteAndInStep) {
    std::vector<std::pair<int, double>> const all_on = {
        {kNoiseCancellation, 1}, {kBuiltinProcessing, 1},     {kGateEnabled, 1},
        {kClickLookahead, 1},    {kResidualSuppression, 100}, {kNoiseCancellationDuringProcessing, 1}};
    for (uint32_t rate : {8000u, 16000u, 44100u, 48000u, 96000u}) {
        auto chain = Chain::create(rate);
        for (auto [id, value] : all_on) chain->apply_setting(id, value);
        testing::Noise noise;
        std::vector<float> input(kBlock * 400), render(kBlock * 400);
        for (size_t i = 0; i < input.size(); ++i) {
            render[i] = static_cast<float>(0.3 * std::sin(i * 0.05));
            // The microphone gets half the far end as echo, a little noise, and a one-sample click
            // every 9000 samples that can push the input past full scale, so each stage has
            // something to work on.
            input[i] = 0.5f * render[i] + noise.next(0.01f) + (i % 9000 == 100 ? 0.9f : 0.0f);
        }
        auto const out = testing::run_blocks(*chain, input, &render);
        for (float x : out) ASSERT_TRUE(std::isfinite(x)) << rate;
        EXPECT_EQ(chain->stat(kFrames), static_cast<double>(input.size() / (rate / 100))) << rate;
        // Finite output alone would also come from a chain that had dropped an engine, so both
        // must report active with no failures.
        EXPECT_EQ(chain->stat(kNoiseCancellerActive), 1) << rate;
        EXPECT_EQ(chain->stat(kBuiltinActive), 1) << rate;
        EXPECT_EQ(chain->stat(kBuiltinFailures), 0) << rate;
        EXPECT_EQ(chain->stat(kNoiseCancellationFailures), 0) << rate;
        // The far end is as long as the input, so no frame may run short of it.
        EXPECT_EQ(chain->stat(kRenderUnderruns), 0) << rate;
    }
}

}  // namespace
}  // namespace mic
