/*
 * Feeds microphone audio through the processing chain in fixed blocks, whatever buffer size the
 * caller delivers. Captured samples queue in m_in and processed ones in m_out, while playback
 * samples queue in m_far as the echo reference. One mutex guards these queues and the chain, so
 * capture, playback, settings and stats calls may come from different threads. If the chain could
 * not be created, audio passes through unchanged and stats are empty.
 */
#include "mic_processor.h"

#include <mic_chain.h>

#include <algorithm>
#include <cmath>

namespace lumetta::voice {

// Indexed directly by the chain's stat id, so the order must follow those ids and the array must
// cover kStatCount.
char const* const kChainStatNames[31] = {
    "frames",         "invalidFrames",    "noiseCancellerFrames",     "noiseCancellerTimeUs", "noiseCancellationFailures",
    "chainTimeUs",    "sending",          "noiseCancellerActive",     "detectorActive",       "noInput",
    "lastError",      "levelAvgDb",       "levelDb",                  "builtinFrames",        "builtinTimeUs",
    "builtinFailures", "builtinActive",   "erlDb",                    "erleDb",               "echoDelayMs",
    "renderUnderruns", "renderOverruns",  "noiseCancellationEnabled", "outputLevelAvgDb",     "residualGainDb",
    "noiseCancellerBackend", "backendFallbackReason", "clickEvents", "clickGainDb",          "gateGainDb",
    "limiterGainDb",
};

namespace {

// Caps the queued playback at a quarter of kSampleRate, so it cannot grow without bound while no
// capture drains it.
constexpr std::size_t kFarLimit = kSampleRate / 4;
constexpr int kFlagStats[] = {mic::kSending, mic::kNoiseCancellerActive, mic::kDetectorActive, mic::kNoInput,
                              mic::kBuiltinActive, mic::kNoiseCancellationEnabled};

}  // namespace

MicProcessor::MicProcessor(std::map<int, double> const& settings) : m_chain(mic::Chain::create(kSampleRate)) {
    if (m_chain)
        for (auto const& [id, value] : settings) m_chain->apply_setting(id, value);
    // One block of silence first, so that every buffer can be answered in full.
    m_out.assign(mic::kBlock, 0.0f);
}

MicProcessor::~MicProcessor() = default;

// Rewrites the buffer in place, one block late. After each call m_in and m_out together hold
// exactly one block: with a block of 480, a first buffer of 500 leaves 20 in m_in and 460 in
// m_out.
void MicProcessor::process(float* samples, std::size_t count) {
    std::lock_guard lock(m_mutex);
    if (!m_chain) return;
    m_in.insert(m_in.end(), samples, samples + count);
    std::size_t used = 0;
    float render[mic::kBlock];
    float output[mic::kBlock];
    while (m_in.size() - used >= mic::kBlock) {
        // A partial far-end block stays queued for later; the chain gets null for this round.
        bool const has_far = m_far.size() >= mic::kBlock;
        if (has_far) std::copy_n(m_far.begin(), mic::kBlock, render);
        m_chain->process_block(m_in.data() + used, has_far ? render : nullptr, output);
        if (has_far) m_far.erase(m_far.begin(), m_far.begin() + mic::kBlock);
        m_out.insert(m_out.end(), output, output + mic::kBlock);
        used += mic::kBlock;
    }
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(used));
    // The initial silence keeps m_out at least count long here, so the whole buffer is replaced.
    std::size_t const n = std::min(count, m_out.size());
    std::copy_n(m_out.begin(), n, samples);
    m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(n));
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(samples[i]) * samples[i];
    m_rms = n ? static_cast<float>(std::sqrt(sum / double(n))) : 0.0f;
}

void MicProcessor::push_far_end(float const* samples, std::size_t count) {
    std::lock_guard lock(m_mutex);
    m_far.insert(m_far.end(), samples, samples + count);
    // Drops the oldest samples, keeping the newest playback.
    if (m_far.size() > kFarLimit) m_far.erase(m_far.begin(), m_far.end() - kFarLimit);
}

bool MicProcessor::apply_setting(int id, double value) {
    std::lock_guard lock(m_mutex);
    return m_chain && m_chain->apply_setting(id, value);
}

Json MicProcessor::chain_stats() const {
    std::lock_guard lock(m_mutex);
    Json out = Json::object();
    if (!m_chain) return out;
    for (int id = 0; id < mic::kStatCount; ++id) {
        double const v = m_chain->stat(id);
        bool const flag = std::find(std::begin(kFlagStats), std::end(kFlagStats), id) != std::end(kFlagStats);
        // Flags become JSON booleans; other values that are NaN or infinite become null, as JSON
        // has no number for them.
        if (flag)
            out[kChainStatNames[id]] = v != 0.0;
        else
            out[kChainStatNames[id]] = std::isfinite(v) ? Json(v) : Json(nullptr);
    }
    return out;
}

float MicProcessor::output_rms() const {
    std::lock_guard lock(m_mutex);
    return m_rms;
}

double MicProcessor::input_level_db() const {
    std::lock_guard lock(m_mutex);
    return m_chain ? m_chain->stat(mic::kLevelDb) : -100.0;
}

}  // namespace lumetta::voice
