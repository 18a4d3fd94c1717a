#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "settings.h"

namespace mic {

// Speech by level above a tracked noise floor; the mode sets how far above.
class EnergyFrameVad {
public:
    void set_mode(uint32_t strictness) { m_mode = strictness < 3 ? strictness : 3; }
    bool is_speech(float const* mono, size_t n);

private:
    std::optional<double> m_floor;
    uint32_t m_mode = 3;
};

// Voice-activity sending with pre-roll and hang-over, and push-to-talk with a release delay.
class SendDecision {
public:
    struct Outcome {
        bool sending = true;
        std::optional<uint32_t> vad_level_payload;  // every 10th voice-activity frame
    };

    void resize(size_t frame_samples);  // frame length times channels
    void clear();                       // on a change of input mode
    void set_strictness(uint32_t strictness) { m_energy.set_mode(strictness); }

    Outcome voice_activity(float* frame, float const* mono, size_t mono_n, std::optional<float> probability,
                           SettingValues const& settings);
    bool push_to_talk(float* frame, bool pressed, uint32_t release_delay);

private:
    EnergyFrameVad m_energy;
    double m_smoothed = 0;
    uint64_t m_silent = 2147483647;
    uint64_t m_level_frames = 0;
    size_t m_frame_samples = 0;
    std::vector<float> m_preroll;  // 101 frames
    size_t m_write = 0;
    bool m_was_pressed = false;
    uint32_t m_countdown = 0;
};

}  // namespace mic
