// The gain controller's voice activity detector. The packaged module lacks the weights of its own
// neural detector, so the detector here is RNNoise, which gives a speech probability per 10 ms frame
// at 48 kHz on the same 16-bit scale the module works in. The wrapper resamples the first channel to
// that rate. Unlike the module's own detector, RNNoise is meant to run on without periodic resets
// (a reset would make it relearn the noise each time), so it is reset only when (re)initialised.
#include "modules/audio_processing/agc2/vad_wrapper.h"

#include <array>

#include "rnnoise.h"

namespace webrtc {
namespace {

constexpr int kRnnoiseRate = 48000;
constexpr int kFrameMs = 10;

class RnnoiseVad final : public VoiceActivityDetectorWrapper::MonoVad {
 public:
  RnnoiseVad() : state_(rnnoise_create(nullptr)) {}
  ~RnnoiseVad() override {
    if (state_) rnnoise_destroy(state_);
  }
  RnnoiseVad(const RnnoiseVad&) = delete;
  RnnoiseVad& operator=(const RnnoiseVad&) = delete;

  int SampleRateHz() const override { return kRnnoiseRate; }
  // rnnoise_init on a live state would leak its buffers: a fresh state instead.
  void Reset() override {
    if (state_) rnnoise_destroy(state_);
    state_ = rnnoise_create(nullptr);
  }
  float Analyze(rtc::ArrayView<const float> frame) override {
    if (!state_ || frame.size() != denoised_.size()) return 0.0f;
    return rnnoise_process_frame(state_, denoised_.data(), frame.data());
  }

 private:
  DenoiseState* state_;
  std::array<float, kRnnoiseRate / 100> denoised_;
};

}  // namespace

VoiceActivityDetectorWrapper::VoiceActivityDetectorWrapper(int vad_reset_period_ms,
                                                           const AvailableCpuFeatures&,
                                                           int sample_rate_hz)
    : VoiceActivityDetectorWrapper(vad_reset_period_ms, std::make_unique<RnnoiseVad>(), sample_rate_hz) {}

VoiceActivityDetectorWrapper::VoiceActivityDetectorWrapper(int vad_reset_period_ms,
                                                           std::unique_ptr<MonoVad> vad,
                                                           int sample_rate_hz)
    : vad_reset_period_frames_(vad_reset_period_ms / kFrameMs),
      frame_size_(0),
      time_to_vad_reset_(vad_reset_period_frames_),
      vad_(std::move(vad)),
      resampled_buffer_(static_cast<size_t>(vad_->SampleRateHz() / 100)) {
  Initialize(sample_rate_hz);
}

VoiceActivityDetectorWrapper::~VoiceActivityDetectorWrapper() = default;

void VoiceActivityDetectorWrapper::Initialize(int sample_rate_hz) {
  frame_size_ = sample_rate_hz / 100;
  resampler_.InitializeIfNeeded(sample_rate_hz, vad_->SampleRateHz(), /*num_channels=*/1);
  vad_->Reset();
  time_to_vad_reset_ = vad_reset_period_frames_;
}

float VoiceActivityDetectorWrapper::Analyze(AudioFrameView<const float> frame) {
  rtc::ArrayView<const float> channel = frame.channel(0);
  if (static_cast<int>(channel.size()) != frame_size_) return 0.0f;
  resampler_.Resample(channel.data(), channel.size(), resampled_buffer_.data(), resampled_buffer_.size());
  return vad_->Analyze(resampled_buffer_);
}

}  // namespace webrtc
