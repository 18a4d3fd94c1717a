#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mic {

// Setting ids the page sends; the numbers are the contract with the page.
enum SettingId : int {
    kEchoCancellation = 0,
    kNoiseSuppression = 1,
    kAutomaticGainControl = 2,
    kHighPassFilter = 3,
    kNoiseCancellation = 4,
    kNoiseCancellationDuringProcessing = 5,
    kSkipNoiseCancellationIfMuted = 6,
    kInputMode = 7,
    kVadThreshold = 8,
    kVadAutoThreshold = 9,
    kVadUseDetector = 10,
    kVadActivationThreshold = 11,
    kVadLeading = 13,
    kVadTrailing = 14,
    kPttReleaseDelay = 15,
    kNoInputThreshold = 16,
    kBuiltinProcessing = 17,
    kNoiseSuppressionLevel = 18,
    kStreamDelayMs = 19,
    kUseAgc2 = 20,
    kEnableAnalog = 21,
    kEnableDigital = 22,
    kHeadroomDb = 23,
    kMaxGainDb = 24,
    kInitialGainDb = 25,
    kMaxGainChangeDbPerSecond = 26,
    kMaxOutputNoiseLevelDbfs = 27,
    kFixedGainDb = 28,
    kResidualSuppression = 29,
    kAlternativeCanceller = 30,
    kClickSuppression = 31,
    kClickLookahead = 32,
    kGateEnabled = 33,
    kGateThreshold = 34,
    kGateFloor = 35,
    kGateRatio = 36,
    kMuted = 100,
    kPushToTalkPressed = 101,
};

inline constexpr int kSnapshotSettingCount = 37;

enum InputMode : uint32_t { kVoiceActivity = 1, kPushToTalk = 2 };

// Every snapshot setting as a 32-bit float: bools are 0/1, ints are small enough to be exact.
struct SettingValues {
    std::array<float, kSnapshotSettingCount> v{};

    float operator[](int id) const { return v[static_cast<size_t>(id)]; }
    bool flag(int id) const { return v[static_cast<size_t>(id)] != 0.0f; }
    uint32_t count(int id) const { return static_cast<uint32_t>(v[static_cast<size_t>(id)]); }
};

SettingValues default_settings();

// The gain-controller group after validation: every value finite and in range.
struct AgcGroup {
    bool enabled = true;
    bool use_agc2 = false;
    bool enable_analog = false;
    bool enable_digital = true;
    float headroom_db = 5;
    float max_gain_db = 50;
    float initial_gain_db = 15;
    float max_gain_change_db_per_second = 6;
    float max_output_noise_level_dbfs = -50;
    float fixed_gain_db = 0;

    bool operator==(AgcGroup const&) const = default;
};

// Clamps the raw group values; `corrected` tells whether any value had to change (NaN always does).
AgcGroup validate_agc_group(SettingValues const& raw, bool& corrected);

// Writes come from the page at any time; the frame loop reads a snapshot when the generation moved.
class SharedSettings {
public:
    SharedSettings();

    // Converts and stores one value; false for a refused id.
    bool apply(int id, double value);

    uint64_t generation() const { return m_generation; }
    bool agc_lock_free() const { return !m_agc_locked; }
    SettingValues snapshot() const { return m_values; }
    bool current_flag(int id) const { return m_values.flag(id); }
    bool muted() const { return m_muted; }
    bool push_to_talk_pressed() const { return m_ptt_pressed; }

    // The chain itself switches noise cancellation off when the canceller trips.
    void force_noise_cancellation_off();

private:
    SettingValues m_values;
    uint64_t m_generation = 0;
    bool m_agc_locked = false;
    bool m_muted = false;
    bool m_ptt_pressed = false;
};

}  // namespace mic
