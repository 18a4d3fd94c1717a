/*
 * Turns the doubles sent for each setting id into floats and keeps them in one snapshot array. The
 * id picks a row of the rule table, which decides how the value is converted and what it starts
 * as. Gain-controller numbers are stored unclamped and get their ranges later, when
 * validate_agc_group builds a separate group and leaves the snapshot as it was. A generation
 * counter moves with each write to the array, so a reader can tell when to copy it again; the mute
 * and push-to-talk flags live outside the array and do not move it.
 */
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mic {

namespace {

// Raw only narrows to float, so NaN and out-of-range values reach the snapshot and
// validate_agc_group must deal with them.
enum class Kind { Refused, Bool, Int, Float, Raw };

struct Rule {
    Kind kind;
    float low;   // Int: unused; Float: lower bound
    float high;  // Int: upper bound; Float: upper bound
    float fallback;
};

// Indexed by setting id, so row order matters and the unused id 12 keeps a Refused row to hold its
// place. The Raw fallbacks match those in validate_agc_group; if they drift apart, a start value
// and a corrected value differ.
constexpr Rule kRules[kSnapshotSettingCount] = {
    {Kind::Bool, 0, 1, 1},         // 0 echoCancellation
    {Kind::Bool, 0, 1, 1},         // 1 noiseSuppression
    {Kind::Bool, 0, 1, 1},         // 2 automaticGainControl
    {Kind::Bool, 0, 1, 1},         // 3 highPassFilter
    {Kind::Bool, 0, 1, 0},         // 4 noiseCancellation
    {Kind::Bool, 0, 1, 0},         // 5 noiseCancellationDuringProcessing
    {Kind::Bool, 0, 1, 0},         // 6 skipNoiseCancellationIfMuted
    {Kind::Int, 0, 255, 1},        // 7 inputMode
    {Kind::Float, -100, 0, -40},   // 8 vadThreshold
    {Kind::Int, 0, 255, 3},        // 9 vadAutoThreshold
    {Kind::Bool, 0, 1, 1},         // 10 vadUseDetector
    {Kind::Float, 0, 1, 0.5f},     // 11 vadActivationThreshold
    {Kind::Refused, 0, 0, 0},      // 12
    {Kind::Int, 0, 100, 5},        // 13 vadLeading
    {Kind::Int, 0, 1000, 25},      // 14 vadTrailing
    {Kind::Int, 0, 1000, 20},      // 15 pttReleaseDelay
    {Kind::Float, -100, 0, -100},  // 16 noInputThreshold
    {Kind::Bool, 0, 1, 0},         // 17 builtinProcessing
    {Kind::Int, 0, 3, 2},          // 18 noiseSuppressionLevel
    {Kind::Int, 0, 500, 0},        // 19 streamDelayMs
    {Kind::Bool, 0, 1, 0},         // 20 useAgc2
    {Kind::Bool, 0, 1, 0},         // 21 enableAnalog
    {Kind::Bool, 0, 1, 1},         // 22 enableDigital
    {Kind::Raw, 0, 0, 5},          // 23 headroomDb
    {Kind::Raw, 0, 0, 50},         // 24 maxGainDb
    {Kind::Raw, 0, 0, 15},         // 25 initialGainDb
    {Kind::Raw, 0, 0, 6},          // 26 maxGainChangeDbPerSecond
    {Kind::Raw, 0, 0, -50},        // 27 maxOutputNoiseLevelDbfs
    {Kind::Raw, 0, 0, 0},          // 28 fixedGainDb
    {Kind::Int, 0, 100, 50},       // 29 residualSuppression
    {Kind::Bool, 0, 1, 0},         // 30 alternative canceller
    {Kind::Int, 0, 100, 70},       // 31 clickSuppression
    {Kind::Bool, 0, 1, 0},         // 32 clickLookahead
    {Kind::Bool, 0, 1, 0},         // 33 gateEnabled
    {Kind::Float, -100, 0, -45},   // 34 gateThreshold
    {Kind::Float, -60, 0, -30},    // 35 gateFloor
    {Kind::Float, 1, 20, 4},       // 36 gateRatio
};

bool to_bool(double value) { return value != 0.0; }  // NaN != 0 holds, so NaN counts as true

// Truncates and caps: 3.9 gives 3, and 300 with a bound of 255 gives 255. The cap at the uint32_t
// maximum comes before the cast because casting a larger double is undefined.
float to_int(double value, float bound) {
    if (!(value > 0.0)) return 0.0f;  // NaN and negatives
    double const max_u32 = static_cast<double>(std::numeric_limits<uint32_t>::max());
    auto const n = static_cast<uint32_t>(std::min(value, max_u32));
    return static_cast<float>(std::min<uint32_t>(n, static_cast<uint32_t>(bound)));
}

// Infinities end at a bound, but NaN passes through into the snapshot.
float to_float(double value, float low, float high) {
    auto const f = static_cast<float>(value);
    if (std::isnan(f)) return f;
    return std::clamp(f, low, high);
}

bool in_agc_group(int id) { return id >= kUseAgc2 && id <= kFixedGainDb; }

// Infinities and NaN take the fallback rather than a bound. `corrected` is only ever set here, so
// one flag can collect the result of several calls once the caller has cleared it.
float validated(float raw, float low, float high, float fallback, bool& corrected) {
    float const value = std::isfinite(raw) ? std::clamp(raw, low, high) : fallback;
    // A NaN compares unequal to everything, so it always counts as corrected.
    if (!(value == raw)) corrected = true;
    return value;
}

}  // namespace

SettingValues default_settings() {
    SettingValues values;
    for (int id = 0; id < kSnapshotSettingCount; ++id) values.v[static_cast<size_t>(id)] = kRules[id].fallback;
    return values;
}

AgcGroup validate_agc_group(SettingValues const& raw, bool& corrected) {
    corrected = false;
    AgcGroup group;
    group.use_agc2 = raw.flag(kUseAgc2);
    group.enable_analog = raw.flag(kEnableAnalog);
    group.enable_digital = raw.flag(kEnableDigital);
    group.headroom_db = validated(raw[kHeadroomDb], 0, 20, 5, corrected);
    group.max_gain_db = validated(raw[kMaxGainDb], 1, 50, 50, corrected);
    float const initial = validated(raw[kInitialGainDb], 0, 50, 15, corrected);
    // The initial gain may not exceed the maximum already validated above. With a maximum of 10
    // and an initial gain of 15, validated() accepts 15, this line lowers it to 10, and the
    // comparison below reports the change.
    group.initial_gain_db = std::min(initial, group.max_gain_db);
    if (!(group.initial_gain_db == raw[kInitialGainDb])) corrected = true;
    group.max_gain_change_db_per_second = validated(raw[kMaxGainChangeDbPerSecond], 0.5f, 20, 6, corrected);
    group.max_output_noise_level_dbfs = validated(raw[kMaxOutputNoiseLevelDbfs], -90, 0, -50, corrected);
    group.fixed_gain_db = validated(raw[kFixedGainDb], 0, 49.5f, 0, corrected);
    return group;
}

SharedSettings::SharedSettings() : m_values(default_settings()) {}

bool SharedSettings::apply(int id, double value) {
    if (id == kMuted) {
        m_muted = to_bool(value);
        return true;
    }
    if (id == kPushToTalkPressed) {
        m_ptt_pressed = to_bool(value);
        return true;
    }
    // The two flag ids, 100 and 101, are handled above because this range check would refuse them.
    if (id < 0 || id >= kSnapshotSettingCount) return false;
    Rule const& rule = kRules[id];
    float stored = 0;
    switch (rule.kind) {
        case Kind::Refused:
            return false;
        case Kind::Bool:
            stored = to_bool(value) ? 1.0f : 0.0f;
            break;
        case Kind::Int:
            stored = to_int(value, rule.high);
            break;
        case Kind::Float:
            stored = to_float(value, rule.low, rule.high);
            break;
        case Kind::Raw:
            stored = static_cast<float>(value);
            break;
    }
    bool const locked = in_agc_group(id);
    if (locked) m_agc_locked = true;
    m_values.v[static_cast<size_t>(id)] = stored;
    if (locked) m_agc_locked = false;
    // Moves even when the stored value is the same as before, so a repeated write also looks like
    // a change to readers.
    ++m_generation;
    return true;
}

// Bypasses apply(), so it has to move the generation itself; otherwise a reader comparing
// generations would keep its old snapshot with the flag still on.
void SharedSettings::force_noise_cancellation_off() {
    m_values.v[kNoiseCancellation] = 0.0f;
    ++m_generation;
}

}  // namespace mic
