/*
 * Finds clicks and keystrokes in microphone audio and lowers them, working in quarters of a frame.
 * analyze() measures a mono frame, decide() turns those figures, and the next frame's if given,
 * into a click and a burst gain per quarter, and apply() smooths the gains and puts them on the
 * interleaved samples. configure() must come first, and frames must pass in order because levels
 * and history carry over. analyze() and decide() share no running state, so analysis may run a
 * frame ahead of the decision.
 */
#include "click_suppressor.h"

#include <algorithm>
#include <cmath>

#include "levels.h"

namespace mic {

namespace {

// For power ratios. The lower bound turns silence into -120 dB instead of minus infinity.
double db(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace

// Sub-blocks of the decided frame (0..3) and of the look-ahead frame (4..7), where it exists.
struct ClickSuppressor::Lookup {
    Analysis const& current;
    Analysis const* next;

    // Must be true before at() or frame_of() is called, since from k = 4 on both dereference next.
    bool exists(int k) const { return k >= 0 && (k < 4 || (next != nullptr && k < 8)); }
    SubBlock const& at(int k) const {
        return k < 4 ? current.sub[static_cast<size_t>(k)] : next->sub[static_cast<size_t>(k - 4)];
    }
    Analysis const& frame_of(int k) const { return k < 4 ? current : *next; }
};

void ClickSuppressor::configure(uint32_t rate, size_t channels, size_t frame_length) {
    m_rate = rate;
    m_channels = std::max<size_t>(channels, 1);
    m_frame = frame_length;
    // Pitch search runs near 12 kHz to save work: 48000 is divided by 4, 44100 by 4 to 11025, and
    // 16000 stays as it is.
    m_decimation = std::max<size_t>(1, static_cast<size_t>(std::lround(rate / 12000.0)));
    m_analysis_rate = static_cast<double>(rate) / static_cast<double>(m_decimation);
    // Must cover the window, the longest lag and one more sample, which analyze() copies out. At
    // 48 kHz that is 144 + 200 + 1 = 345, and the ring holds 353.
    m_history_cap = static_cast<size_t>(m_analysis_rate / 60) + static_cast<size_t>(m_analysis_rate * 0.012) + 9;
    m_history.assign(m_history_cap, 0.0f);
    m_window.assign(m_history_cap, 0.0f);
    m_lowpass.assign(m_channels, 0.0);
    reset();
}

// Clears all signal state but leaves m_events, so the event count runs on across resets.
void ClickSuppressor::reset() {
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_history_head = m_history_count = 0;
    m_dec_sum = 0;
    m_dec_count = 0;
    m_last_sample = 0;
    m_floor = 1e-10;
    // The first sub-block then becomes its own floor, so it cannot count as an onset 8 dB above
    // it.
    m_floor_set = false;
    m_powers.fill(1e-9);
    m_prev_diff = 0;
    // Stands for "no voice for a very long time", with room left so that counting up cannot wrap.
    m_since_voiced = UINT64_MAX / 2;
    m_click = {};
    m_burst = {};
    m_click_gain.fill(1);
    m_burst_gain.fill(1);
    m_fast_release.fill(false);
    m_smooth_click = m_smooth_burst = 1;
    m_lowest_gain = 1;
    std::fill(m_lowpass.begin(), m_lowpass.end(), 0.0);
}

// Measures power, peak, high-frequency share and periodicity of each quarter. The last sample and
// the decimated history carry over, so each frame must be analysed exactly once.
ClickSuppressor::Analysis ClickSuppressor::analyze(float const* mono, size_t n, bool has_probability,
                                                   double probability) {
    Analysis out;
    out.has_probability = has_probability;
    out.probability = probability;
    auto const lag_min = std::max<size_t>(1, static_cast<size_t>(m_analysis_rate / 400));
    auto const lag_max = static_cast<size_t>(m_analysis_rate / 60);
    auto const window = static_cast<size_t>(m_analysis_rate * 0.012);
    for (size_t k = 0; k < 4; ++k) {
        size_t const begin = sub_begin(n, k), end = sub_begin(n, k + 1);
        double sum_sq = 0, diff_sq = 0, peak = 0;
        float prev = m_last_sample;
        for (size_t i = begin; i < end; ++i) {
            double const x = mono[i];
            sum_sq += x * x;
            diff_sq += (x - prev) * (x - prev);
            peak = std::max(peak, std::fabs(x));
            prev = mono[i];
            m_dec_sum += x;
            if (++m_dec_count == m_decimation) {
                // The average of each group serves as a simple low-pass before the rate is
                // reduced.
                m_history[m_history_head] = static_cast<float>(m_dec_sum / static_cast<double>(m_decimation));
                m_history_head = (m_history_head + 1) % m_history_cap;
                m_history_count = std::min(m_history_count + 1, m_history_cap);
                m_dec_sum = 0;
                m_dec_count = 0;
            }
        }
        if (end > begin) m_last_sample = mono[end - 1];
        SubBlock& s = out.sub[k];
        s.power = sum_sq / static_cast<double>(std::max<size_t>(1, end - begin));
        s.peak = peak;
        // Near 0 for low tones and up to 4 when the sign flips at each sample; a 1 kHz tone at 48
        // kHz gives about 0.017. High values therefore mean hiss or a sharp edge.
        s.diff = diff_sq / (sum_sq + 1e-12);

        // Periodicity over pitch lags of 60..400 Hz in a 12 ms window tells voice from a click.
        size_t const needed = window + lag_max + 1;
        // Quiet sub-blocks and the first 29 ms or so after a reset get no pitch measurement.
        if (db(s.power) > -50 && lag_max > lag_min && m_history_count >= needed) {
            // Oldest first: m_window[needed - 1] is the newest sample.
            for (size_t j = 0; j < needed; ++j)
                m_window[j] = m_history[(m_history_head + m_history_cap - needed + j) % m_history_cap];
            float const* h = m_window.data();
            size_t const first = needed - window;
            double e0 = 0;
            for (size_t j = first; j < needed; ++j) e0 += static_cast<double>(h[j]) * h[j];
            if (e0 >= 1e-12) {
                double best = 0;
                // The shifted window's energy slides with the lag: one sample in, one out.
                double el = 0;
                for (size_t j = first; j < needed; ++j) el += static_cast<double>(h[j - lag_min]) * h[j - lag_min];
                for (size_t lag = lag_min; lag <= lag_max; ++lag) {
                    if (lag > lag_min) {
                        // Going from lag 30 to 31 moves the window one sample back: its new oldest
                        // sample enters and its former newest leaves. The bound at zero catches
                        // rounding.
                        double const in = h[first - lag], out = h[needed - lag];
                        el = std::max(0.0, el + in * in - out * out);
                    }
                    double cross = 0;
                    for (size_t j = first; j < needed; ++j) cross += static_cast<double>(h[j]) * h[j - lag];
                    // Normalised by both energies, so loudness cancels out: a wave that repeats
                    // exactly at this lag gives nearly 1.
                    best = std::max(best, cross / std::sqrt(e0 * el + 1e-12));
                }
                s.periodic = std::max(best, 0.0);
            }
        }
    }
    return out;
}

// Looks at what follows sub-block k to tell a click from the start of speech. It changes no state,
// so decide() can also ask it about a second click inside a running one.
bool ClickSuppressor::click_tests_pass(Lookup const& look, int k, double crest) const {
    SubBlock const& s = look.at(k);
    // Voicing veto: two voiced sub-blocks in a row without a drop are the start of speech.
    bool prev_voiced = false;
    double prev_power = 0;
    for (int j = k + 1; j <= k + 4 && look.exists(j); ++j) {
        Analysis const& frame = look.frame_of(j);
        SubBlock const& t = look.at(j);
        bool const voiced = t.periodic >= 0.35 && (!frame.has_probability || frame.probability >= 0.6);
        if (voiced && prev_voiced && t.power >= 0.9 * prev_power) return false;
        prev_voiced = voiced;
        prev_power = t.power;
    }
    // Decay test: a click dies away within a few milliseconds.
    double reference = s.power;
    int start = k + 1;
    // A much louder next sub-block means the click began late in k, so the decay is measured from
    // that one.
    if (look.exists(k + 1) && look.at(k + 1).power > 1.5 * s.power) {
        reference = look.at(k + 1).power;
        start = k + 2;
    }
    int seen = 0;
    double largest = 0, sum = 0, largest_diff = 0;
    for (int j = start; j < start + 2 && look.exists(j); ++j) {
        ++seen;
        largest = std::max(largest, look.at(j).power);
        sum += look.at(j).power;
        largest_diff = std::max(largest_diff, look.at(j).diff);
    }
    // Nothing follows to judge by, as for the last quarter without look-ahead, so the sub-block
    // itself must be clearly sharper than usual.
    if (seen == 0) return crest >= 4.2 && s.diff >= 0.5;
    if (largest > 1.5 * reference) return false;
    // With a reference of 1, followers of 0.8 and 0.6 average 0.7 and pass.
    if (sum / seen <= 0.75 * reference) return true;
    // A tail that has not faded clearly passes only if it is dull; a lasting hiss is not a click.
    return largest_diff < 0.3;
}

// Walks the four quarters in time order, and each step relies on the floor, powers and voice
// distance left by the one before. A null lookahead is allowed but leaves the last quarters with
// less evidence.
void ClickSuppressor::decide(Analysis const& current, Analysis const* lookahead, uint32_t depth_percent) {
    double const depth = std::min<uint32_t>(depth_percent, 100);
    double const full_db = depth * 30.0 / 100.0;
    // Depth 100 lowers a click by 30 dB (gain 0.032) and a burst by 12 dB (0.25); depth 50 halves
    // both figures in dB.
    double const burst_gain = std::pow(10.0, -(12.0 * depth / 100.0) / 20.0);
    bool const speech_frame = current.has_probability && current.probability >= 0.6;
    // Share of the click depth to use: 1 up to a speech probability of 0.3, 0.5 at 0.45 and 0 from
    // 0.6.
    double const w = std::clamp((0.6 - current.probability) / 0.3, 0.0, 1.0);
    Lookup const look{current, lookahead};

    for (int k = 0; k < 4; ++k) {
        SubBlock const& s = current.sub[static_cast<size_t>(k)];
        double const level = db(s.power);
        // Skips the two latest sub-blocks, which may already hold the foot of the rise being
        // measured.
        double const reference = std::max((m_powers[2] + m_powers[3]) / 2.0, 1e-10);
        double const rise = db(s.power / reference);
        if (!m_floor_set) {
            m_floor = std::max(s.power, 1e-10);
            m_floor_set = true;
        }
        bool const onset = rise >= 10 && db(s.power / m_floor) >= 8 && level >= -58;
        // Peak over RMS: a steady sine has about 1.4, while a lone spike is far higher.
        double const crest = s.power > 1e-12 ? s.peak / std::sqrt(s.power) : 0.0;
        bool const impulsive = crest >= 3 || s.diff >= 0.5;
        bool const voiced = s.periodic >= 0.6 || (speech_frame && s.periodic >= 0.35);

        auto new_click_gain = [&] {
            // Only a partly periodic sub-block is eased by the speech probability; without a
            // probability the full depth applies. The limit below covers 32 sub-blocks after
            // voice, 80 ms at 10 ms frames.
            double const f = current.has_probability && s.periodic >= 0.35 ? w : 1.0;
            double gain = std::pow(10.0, -full_db * f / 20.0);
            // Near speech a click is only lowered as far as a burst.
            if (static_cast<double>(m_since_voiced) * 2.5 <= 80.0) gain = std::max(gain, burst_gain);
            return gain;
        };
        auto start_click = [&] {
            m_click.gain = new_click_gain();
            m_click.active = true;
            m_click.count = 0;
            m_click.peak = std::max(m_click.peak, s.power);
            ++m_events;
        };

        bool attenuated = false;
        bool started = false;
        m_fast_release[static_cast<size_t>(k)] = false;
        if (!m_click.active) {
            if (!voiced && onset && impulsive && click_tests_pass(look, k, crest)) {
                start_click();
                attenuated = started = true;
            }
        } else {
            int const c = m_click.count;
            // The first two sub-blocks may still be rising, so they set the peak and pass as
            // decaying.
            if (c < 2) m_click.peak = std::max(m_click.peak, s.power);
            bool decaying;
            if (c < 2) {
                decaying = true;
            } else if (s.diff >= 0.3) {
                // Hissy sound must fall quickly: this pair of sub-blocks may hold at most 0.9 of
                // the power of the pair before.
                decaying = (s.power + m_powers[0]) / 2.0 <= 0.9 * (m_powers[1] + m_powers[2]) / 2.0;
            } else if (c < 4) {
                decaying = true;
            } else {
                double const recent = s.power + m_powers[0] + m_powers[1] + m_powers[2];
                double const before = m_powers[3] + m_powers[4] + m_powers[5] + m_powers[6];
                // Duller sound rings longer, so groups of four are compared: 3.2 after 4 passes,
                // as the limit is 3.4.
                decaying = recent <= 0.85 * before;
            }
            bool const above_floor = db(s.power / m_floor) >= 4.5;
            bool const continuing = above_floor && decaying && c < 24 && s.power <= 2 * m_click.peak;
            // Still loud but no longer fading suggests that another sound, such as speech, has
            // begun, so the gain must recover quickly.
            m_fast_release[static_cast<size_t>(k)] = above_floor && !decaying && !continuing;
            // A second hit within the tail, as in a double click, starts the count and the gain
            // afresh.
            bool const strong_onset = !voiced && onset && impulsive && s.power > 0.5 * m_click.peak;
            if (strong_onset && click_tests_pass(look, k, crest)) {
                start_click();
                attenuated = started = true;
            } else if (continuing) {
                ++m_click.count;
                attenuated = true;
            } else {
                m_click.active = false;
            }
        }

        // Keystroke bursts: a short hiss-like rise that ends quickly, lowered above about 1.5 kHz.
        if (m_burst.active) {
            // Lasts while the hiss does, but for no more than 16 further sub-blocks, 40 ms at 10
            // ms frames.
            if (s.diff >= 0.4 && m_burst.count < 16) {
                ++m_burst.count;
            } else {
                m_burst.active = false;
                m_burst.gain = 1;
            }
        } else if (!attenuated) {
            bool ends_soon = false;
            int seen = 0;
            for (int j = k + 1; j <= k + 2 && look.exists(j); ++j) {
                ++seen;
                // Overwritten in each round, so the later of the sub-blocks examined decides.
                ends_soon = look.at(j).diff < 0.4;
            }
            // Bursts are sought only in or shortly after voice, where they hide beneath it: a rise
            // of 1 dB is enough, but the sound must jump from dull to hissy. Without a following
            // sub-block none starts.
            if ((voiced || m_since_voiced < 17) && s.diff >= 0.6 && rise >= 1 && level >= -58 && m_prev_diff < 0.3 &&
                seen > 0 && ends_soon) {
                m_burst = {true, 0, burst_gain};
                ++m_events;
            }
        }

        m_click_gain[static_cast<size_t>(k)] = attenuated ? m_click.gain : 1.0;
        m_burst_gain[static_cast<size_t>(k)] = m_burst.active ? m_burst.gain : 1.0;
        if (started) {
            if (k == 0) {
                // There is no earlier quarter in this frame to fade down in, so the gain drops at
                // once.
                m_smooth_click = m_click.gain;
            } else if (db(m_powers[0] / reference) >= 3) {
                // The previous quarter was already 3 dB up and holds the foot of the click, so it
                // is lowered too. m_powers[0] still means that quarter because the shift comes
                // later.
                m_click_gain[static_cast<size_t>(k - 1)] = m_click.gain;
            }
        }

        // Voice and clicks must not lift the floor. It closes a fifth of the gap downwards but
        // rises by only 0.4 % per sub-block, about 7 dB a second at 10 ms frames.
        if (!voiced && !attenuated) {
            if (s.power < m_floor) {
                m_floor += 0.2 * (s.power - m_floor);
            } else {
                m_floor = std::min(m_floor * 1.004, s.power);
            }
            m_floor = std::max(m_floor, 1e-10);
        }

        // Shifted last, so that the tests above see index 0 as the sub-block before this one.
        for (size_t j = m_powers.size() - 1; j > 0; --j) m_powers[j] = m_powers[j - 1];
        m_powers[0] = s.power;
        m_prev_diff = s.diff;
        if (s.periodic >= 0.6 && level > -45) {
            m_since_voiced = 0;
        } else if (m_since_voiced < UINT64_MAX / 2) {
            ++m_since_voiced;
        }
    }
}

// Applies the gains decide() left for this same frame; n counts samples per channel. The smoothed
// gains and low-pass states carry over, so frame borders stay free of steps.
void ClickSuppressor::apply(float* frame, size_t n) {
    double const rate = m_rate;
    double const a = std::exp(-2.0 * M_PI * 1500.0 / rate);
    // Each factor is the part of the distance to the target that remains after one sample, for
    // time constants of 0.35 ms down and about 4 or 17 ms up.
    double const attack = std::exp(-1.0 / (rate * 0.00035));
    double const release_fast = std::exp(-1.0 / (rate * 0.004));
    double const release = std::exp(-1.0 / (rate * 0.0173913));
    double const burst_release = std::exp(-1.0 / (rate * 0.0043478));
    auto const ahead = static_cast<size_t>(rate * 0.001);
    double lowest = 1;
    for (size_t i = 0; i < n; ++i) {
        size_t const s = std::min<size_t>(4 * i / n, 3);
        // Looks 1 ms ahead within the frame so that the gain is nearly down when a click's quarter
        // begins. With 480 samples at 48 kHz, sample 72 already sees quarter 1.
        size_t const s2 = std::min<size_t>(4 * std::min(i + ahead, n - 1) / n, 3);
        double const click_target = std::min(m_click_gain[s], m_click_gain[s2]);
        double const click_coef = click_target < m_smooth_click ? attack : (m_fast_release[s] ? release_fast : release);
        m_smooth_click = click_target + (m_smooth_click - click_target) * click_coef;
        double const burst_target = std::min(m_burst_gain[s], m_burst_gain[s2]);
        double const burst_coef = burst_target < m_smooth_burst ? attack : burst_release;
        m_smooth_burst = burst_target + (m_smooth_burst - burst_target) * burst_coef;
        // Ends the endless tail of the release, so samples then pass through unchanged.
        if (m_smooth_click > 0.99995) m_smooth_click = 1;
        if (m_smooth_burst > 0.99995) m_smooth_burst = 1;
        lowest = std::min({lowest, m_smooth_click, m_smooth_burst});
        for (size_t c = 0; c < m_channels; ++c) {
            float& x = frame[i * m_channels + c];
            double& lp = m_lowpass[c];
            // Runs even without a burst, so the low band is already settled when one starts.
            lp += (1.0 - a) * (x - lp);
            double y = x;
            // Lowers only what lies above the low band: a sample of 0.5 with 0.2 in the low band
            // and a gain of 0.25 becomes 0.275. A click is lowered across the whole band.
            if (m_smooth_burst < 0.9999) y = lp + m_smooth_burst * (y - lp);
            if (m_smooth_click < 0.9999) y *= m_smooth_click;
            x = static_cast<float>(y);
        }
    }
    m_lowest_gain = lowest;
}

}  // namespace mic
