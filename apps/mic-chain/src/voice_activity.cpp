/*
 * Decides for each audio frame whether the microphone is sent, and zeroes the frame in place when
 * it is not. Voice activity takes its verdict from a detector's probability, from an energy test
 * above a tracked noise floor or from the smoothed level, then adds pre-roll and hang-over.
 * Push-to-talk follows the key instead. Both work on the frame length that resize sets, so resize
 * has to come first.
 */
#include "voice_activity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "levels.h"

namespace mic {

namespace {

// One more than the longest lead of 100, so even at full lead the slot read is the oldest one and
// not the one just written.
constexpr size_t kPrerollFrames = 101;
constexpr double kOffsets[4] = {6, 9, 12, 15};

}  // namespace

// The floor drops to a quieter frame at once but climbs only 0.05 dB a frame. With the floor at
// -60 and mode 3, speech must exceed -45 dBFS; a level of -70 or less never counts.
bool EnergyFrameVad::is_speech(float const* mono, size_t n) {
    double const level = rms_dbfs(mono, n);
    if (!m_floor) {
        m_floor = level;
    } else if (level < *m_floor) {
        m_floor = level;
    } else {
        *m_floor += 0.05;
    }
    return level > std::max(*m_floor + kOffsets[m_mode], -70.0);
}

void SendDecision::resize(size_t frame_samples) {
    m_frame_samples = frame_samples;
    m_preroll.assign(kPrerollFrames * frame_samples, 0.0f);
    m_write = 0;
}

void SendDecision::clear() {
    std::fill(m_preroll.begin(), m_preroll.end(), 0.0f);
    m_write = 0;
    m_silent = 2147483647;
    m_level_frames = 0;
    m_was_pressed = false;
    m_countdown = 0;
}

SendDecision::Outcome SendDecision::voice_activity(float* frame, float const* mono, size_t mono_n,
                                                   std::optional<float> probability, SettingValues const& settings) {
    Outcome out;
    size_t const total = m_frame_samples;
    double sum = 0;
    for (size_t i = 0; i < total; ++i) sum += static_cast<double>(frame[i]) * frame[i];
    double const rms = total > 0 ? std::sqrt(sum / static_cast<double>(total)) : 0.0;
    m_smoothed = 0.5 * rms + 0.5 * m_smoothed;
    double const level = m_smoothed > 0 ? std::clamp(20.0 * std::log10(m_smoothed), -100.0, 0.0) : -100.0;

    uint32_t const strictness = settings.count(kVadAutoThreshold);
    double value;
    bool decided;
    bool speech = false;
    if (probability && strictness <= 3) {
        speech = settings.flag(kVadUseDetector) ? *probability > settings[kVadActivationThreshold]
                                                : m_energy.is_speech(mono, mono_n);
        value = speech ? 0 : -100;
        decided = true;
    } else if (strictness < 4) {
        speech = m_energy.is_speech(mono, mono_n);
        value = speech ? 0 : -100;
        decided = true;
    } else {
        value = level;
        decided = false;
    }

    if (++m_level_frames % 10 == 0) {
        double const tenths = std::min(std::max(std::round(value * 10), -1000.0), 0.0);
        // Tenths of a dB above -100, doubled, with the speech verdict in the lowest bit: a level
        // of -45.3 gives 1094, decided speech gives 2001.
        out.vad_level_payload = static_cast<uint32_t>((tenths + 1000) * 2) + (decided && speech ? 1u : 0u);
    }

    m_silent = value > settings[kVadThreshold] ? 0 : std::min<uint64_t>(m_silent + 1, UINT64_MAX - 1);

    uint32_t const lead = std::min<uint32_t>(settings.count(kVadLeading), 100);
    if (lead > 0 && !m_preroll.empty()) {
        // Keep the audio before the first speech frame so the first syllable is not cut.
        float* slot = m_preroll.data() + m_write * total;
        std::memcpy(slot, frame, total * sizeof(float));
        size_t const read = (m_write + kPrerollFrames - lead) % kPrerollFrames;
        std::memcpy(frame, m_preroll.data() + read * total, total * sizeof(float));
        m_write = (m_write + 1) % kPrerollFrames;
    }
    // The output lags by the lead, so closing waits that much longer: with lead 10 and trailing
    // 20, the 31st silent frame is the first one zeroed.
    if (m_silent > static_cast<uint64_t>(lead) + settings.count(kVadTrailing)) {
        std::fill(frame, frame + total, 0.0f);
        out.sending = false;
    }
    return out;
}

bool SendDecision::push_to_talk(float* frame, bool pressed, uint32_t release_delay) {
    bool send;
    if (pressed) {
        send = true;
        m_was_pressed = true;
        m_countdown = release_delay;
    } else if (m_was_pressed) {
        m_countdown = release_delay;
        m_was_pressed = false;
        // A delay of 3 sends three frames after the release: this one, then two more while the
        // countdown falls from 3 to 1.
        send = release_delay > 0;
    } else if (m_countdown > 0) {
        --m_countdown;
        send = m_countdown > 0;
    } else {
        send = false;
    }
    if (!send) std::fill(frame, frame + m_frame_samples, 0.0f);
    return send;
}

}  // namespace mic
