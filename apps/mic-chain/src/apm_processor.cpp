/*
 * Runs one WebRTC audio processing module on mono frames of rate / 100 samples, which is 10 ms.
 * The factory checks the rate and sets the module up before an ApmProcessor exists, so the methods
 * use m_apm without a null check. From then on render frames go in through analyze_render and
 * capture frames are rewritten in place by process_capture, which hands over the delay stored last
 * each time.
 */
#include "apm_processor.h"

#include <algorithm>

#include "engines.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace mic {

namespace {

constexpr int kMaxDelayMs = 500;

webrtc::AudioProcessing::Config module_config(ProcessingConfig const& config) {
    using Config = webrtc::AudioProcessing::Config;
    Config out;
    out.echo_canceller.enabled = config.echo_cancellation;
    out.echo_canceller.mobile_mode = false;
    out.noise_suppression.enabled = config.noise_suppression;
    Config::NoiseSuppression::Level const levels[] = {
        Config::NoiseSuppression::kLow, Config::NoiseSuppression::kModerate, Config::NoiseSuppression::kHigh,
        Config::NoiseSuppression::kVeryHigh};
    // Levels above 3 fall back to kVeryHigh, so a setting of 7 cannot index past the array.
    out.noise_suppression.level = levels[std::min<uint32_t>(config.noise_suppression_level, 3)];
    out.high_pass_filter.enabled = config.high_pass_filter;
    out.gain_controller1.enabled = false;
    auto& agc = out.gain_controller2;
    agc.enabled = config.gain_control;
    agc.fixed_digital.gain_db = config.fixed_gain_db;
    agc.adaptive_digital.enabled = config.adaptive_digital;
    agc.adaptive_digital.headroom_db = config.headroom_db;
    agc.adaptive_digital.max_gain_db = config.max_gain_db;
    agc.adaptive_digital.initial_gain_db = config.initial_gain_db;
    agc.adaptive_digital.max_gain_change_db_per_second = config.max_gain_change_db_per_second;
    agc.adaptive_digital.max_output_noise_level_dbfs = config.max_output_noise_level_dbfs;
    // Values the module refuses switch its gain controller off (the module checks them itself).
    return out;
}

}  // namespace

std::unique_ptr<ApmProcessor> ApmProcessor::create(uint32_t rate, ProcessingConfig const& config) {
    // A frame must hold a whole number of samples: 44100 gives 441, while 22050 is refused because
    // 220.5 is not one.
    if (rate < 8000 || rate > 192000 || rate % 100 != 0) return nullptr;
    rtc::scoped_refptr<webrtc::AudioProcessing> apm = webrtc::AudioProcessingBuilder().Create();
    if (!apm) return nullptr;
    apm->ApplyConfig(module_config(config));
    webrtc::StreamConfig const stream(static_cast<int>(rate), 1);
    // In order: capture input, capture output, render input, render output.
    webrtc::ProcessingConfig const streams = {{stream, stream, stream, stream}};
    if (apm->Initialize(streams) != webrtc::AudioProcessing::kNoError) return nullptr;
    // release() gives up the pointer without dropping its reference, which the destructor then
    // returns.
    return std::unique_ptr<ApmProcessor>(new ApmProcessor(rate, apm.release()));
}

ApmProcessor::ApmProcessor(uint32_t rate, webrtc::AudioProcessing* apm)
    : m_rate(rate), m_frame(rate / 100), m_apm(apm) {}

ApmProcessor::~ApmProcessor() { m_apm->Release(); }

void ApmProcessor::reconfigure(ProcessingConfig const& config) {
    // The module re-initialises exactly the sub-modules whose configuration changed.
    m_apm->ApplyConfig(module_config(config));
}

// Only stores the value; the module gets it with the next capture frame. A delay of 800 is kept as
// 500.
void ApmProcessor::set_stream_delay_ms(uint32_t delay_ms) {
    m_delay_ms = static_cast<int>(std::min<uint32_t>(delay_ms, kMaxDelayMs));
}

void ApmProcessor::analyze_render(float const* samples, size_t count) {
    if (count != m_frame) return;
    float const* channels[] = {samples};
    m_apm->AnalyzeReverseStream(channels, webrtc::StreamConfig(static_cast<int>(m_rate), 1));
}

// False means either a frame of the wrong length, which is left untouched, or an error from the
// module.
bool ApmProcessor::process_capture(float* samples, size_t count) {
    if (count != m_frame) return false;
    webrtc::StreamConfig const stream(static_cast<int>(m_rate), 1);
    float* channels[] = {samples};
    // The reported delay is a starting point only: the echo canceller estimates the delay itself.
    m_apm->set_stream_delay_ms(m_delay_ms);
    return m_apm->ProcessStream(channels, stream, stream, channels) == webrtc::AudioProcessing::kNoError;
}

// The module reports these as optionals; one without a value leaves the default of EchoStatistics
// in place.
EchoStatistics ApmProcessor::statistics() const {
    webrtc::AudioProcessingStats const stats = m_apm->GetStatistics();
    EchoStatistics out;
    if (stats.echo_return_loss) out.erl_db = *stats.echo_return_loss;
    if (stats.echo_return_loss_enhancement) out.erle_db = *stats.echo_return_loss_enhancement;
    if (stats.delay_ms) out.delay_ms = *stats.delay_ms;
    return out;
}

std::unique_ptr<ProcessingModule> ApmProcessingFactory::create(uint32_t rate, ProcessingConfig const& config) {
    return ApmProcessor::create(rate, config);
}

// builtin_processor.cpp defines the same function, so a program can link only one of the two
// files.
std::unique_ptr<ProcessingModuleFactory> make_builtin_processing_factory() {
    return std::make_unique<ApmProcessingFactory>();
}

}  // namespace mic
