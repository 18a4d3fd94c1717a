#pragma once

#include "../lib/json.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace mic {
class Chain;
}

namespace lumetta::voice {

inline constexpr unsigned kSampleRate = 48000;

// The microphone chain (the same library the page's audio worklet runs) between capture and the
// encoder, at 48 kHz mono: buffers of any length go through it in place, one block late, with
// the far end's block of the same moment as its echo reference. Called from the streaming
// threads; settings and statistics from any thread.
class MicProcessor {
public:
    // `settings`: every setting given so far, by id, applied before the first block.
    explicit MicProcessor(std::map<int, double> const& settings);
    ~MicProcessor();

    void process(float* samples, std::size_t count);
    // What is played, for the echo canceller; the oldest is dropped past a quarter second.
    void push_far_end(float const* samples, std::size_t count);
    bool apply_setting(int id, double value);
    // The statistics under the page's names, as the worklet reports them.
    Json chain_stats() const;
    // The output's RMS over the last buffer.
    float output_rms() const;
    double input_level_db() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<mic::Chain> m_chain;
    std::vector<float> m_in;
    std::vector<float> m_out;
    std::vector<float> m_far;
    float m_rms = 0;
};

// The statistic names of the page's chain status, by id.
extern char const* const kChainStatNames[31];

}  // namespace lumetta::voice
