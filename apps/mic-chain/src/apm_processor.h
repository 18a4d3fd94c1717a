#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "stages.h"

namespace webrtc {
class AudioProcessing;
}

namespace mic {

// The WebRTC audio processing module on one mono stream: echo canceller (AEC3, which finds the
// echo delay itself), noise suppressor, high-pass filter and the second-generation gain controller.
class ApmProcessor final : public ProcessingModule {
public:
    static std::unique_ptr<ApmProcessor> create(uint32_t rate, ProcessingConfig const& config);
    ~ApmProcessor() override;

    uint32_t rate() const override { return m_rate; }
    size_t frame_length() const override { return m_frame; }
    void reconfigure(ProcessingConfig const& config) override;
    void set_stream_delay_ms(uint32_t delay_ms) override;
    void analyze_render(float const* samples, size_t count) override;
    bool process_capture(float* samples, size_t count) override;
    EchoStatistics statistics() const override;

private:
    ApmProcessor(uint32_t rate, webrtc::AudioProcessing* apm);

    uint32_t m_rate;
    size_t m_frame;
    webrtc::AudioProcessing* m_apm;  // holds one reference
    int m_delay_ms = 0;
};

class ApmProcessingFactory final : public ProcessingModuleFactory {
public:
    std::unique_ptr<ProcessingModule> create(uint32_t rate, ProcessingConfig const& config) override;
};

}  // namespace mic
