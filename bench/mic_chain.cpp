// The microphone chain at 48 kHz in 128-sample blocks, per configuration, against a plain copy of the
// same blocks. Prints microseconds per 10 ms frame, the share of a real-time frame, and the ratio.
#include "figure.h"
#include "mic_chain.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRate = 48000;
constexpr size_t kBlocks = 37500;  // 100 s of audio, 10,000 frames

struct Config {
    char const* name;
    bool far_end;  // the microphone signal doubles as its own echo reference
    std::vector<std::pair<int, double>> settings;
};

std::vector<float> test_signal() {
    // Speech-like: a 180 Hz buzz with harmonics, switched on and off every half second, over low noise.
    std::vector<float> s(kBlocks * mic::kBlock);
    uint32_t seed = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        double const noise = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * 0.002;
        bool const on = (i / (kRate / 2)) % 2 == 0;
        double voice = 0;
        for (int h = 1; h <= 5; ++h) voice += std::sin(2 * M_PI * 180.0 * h * static_cast<double>(i) / kRate) / h;
        s[i] = static_cast<float>(noise + (on ? 0.1 * voice : 0.0));
    }
    return s;
}

template <typename F>
double seconds(F&& body) {
    // The thread's CPU time: on a shared machine wall time also counts the neighbours.
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double const start = now();
    body();
    return now() - start;
}

}  // namespace

int main() {
    std::vector<float> const input = test_signal();
    std::vector<float> output(mic::kBlock);
    volatile float sink = 0;

    double const copy = seconds([&] {
        for (size_t b = 0; b < kBlocks; ++b) {
            std::memcpy(output.data(), input.data() + b * mic::kBlock, mic::kBlock * sizeof(float));
            sink = sink + output[b % mic::kBlock];
        }
    });

    Config const configs[] = {
        {"defaults (voice activity, click suppression)", false, {}},
        {"plus noise cancellation", false, {{mic::kNoiseCancellation, 1}}},
        {"plus built-in processing", true, {{mic::kNoiseCancellation, 1}, {mic::kBuiltinProcessing, 1}}},
        {"everything, with the gate and click look-ahead",
         true,
         {{mic::kNoiseCancellation, 1},
          {mic::kBuiltinProcessing, 1},
          {mic::kGateEnabled, 1},
          {mic::kClickLookahead, 1}}},
    };
    double const frames = static_cast<double>(kBlocks * mic::kBlock) / (kRate / 100);
    for (auto const& config : configs) {
        auto chain = mic::Chain::create(kRate);
        for (auto [id, value] : config.settings) chain->apply_setting(id, value);
        double const took = seconds([&] {
            for (size_t b = 0; b < kBlocks; ++b) {
                float const* in = input.data() + b * mic::kBlock;
                chain->process_block(in, config.far_end ? in : nullptr, output.data());
                sink = sink + output[0];
            }
        });
        double const us_per_frame = took * 1e6 / frames;
        char what[200];
        std::snprintf(what, sizeof what, "mic chain (native build): %s, per 10 ms frame, %.2f%% of real time", config.name,
                      us_per_frame / 100.0);
        bench::figure(what, {us_per_frame}, {copy * 1e6 / frames}, "a plain copy of the same blocks", "us");
    }
    return 0;
}
