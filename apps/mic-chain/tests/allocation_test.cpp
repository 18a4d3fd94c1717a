#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "mic_chain.h"
#include "test_signals.h"

// Counts heap allocations while a test asks for it; the audio thread must not allocate once running.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};
}  // namespace

// GCC takes the replaced pair for a mismatch; they are a matched malloc/free pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace mic {
namespace {

TEST(ChainAllocation, NothingIsAllocatedOnceTheStagesExist) {
    struct Case {
        char const* name;
        std::vector<std::pair<int, double>> settings;
    } const cases[] = {
        {"defaults", {}},
        {"push-to-talk", {{kInputMode, kPushToTalk}}},
        {"everything",
         {{kNoiseCancellation, 1},
          {kBuiltinProcessing, 1},
          {kGateEnabled, 1},
          {kClickLookahead, 1},
          {kVadLeading, 10}}},
    };
    for (auto const& c : cases) {
        g_allocations = 0;
        g_counting = true;
        auto chain = Chain::create(48000);
        g_counting = false;
        ASSERT_GT(g_allocations.load(), 0u);  // the counter sees the chain's own set-up
        for (auto [id, value] : c.settings) chain->apply_setting(id, value);
        testing::Noise noise;
        std::vector<float> input(kBlock * 600), out(kBlock);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(0.2 * std::sin(static_cast<double>(i) * 0.03)) + noise.next(0.01f);
        for (size_t b = 0; b < 100; ++b) chain->process_block(input.data() + b * kBlock, input.data(), out.data());
        g_allocations = 0;
        g_counting = true;
        for (size_t b = 100; b < 600; ++b) {
            chain->process_block(input.data() + b * kBlock, input.data() + b * kBlock, out.data());
            chain->report_block_time_us(100);
            chain->stat(kFrames);
            chain->poll_event();
        }
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0u) << c.name;
    }
}

}  // namespace
}  // namespace mic
