/*
 * Turns blocks of kBlock samples into 10 ms frames, runs the microphone stages on each frame and
 * hands blocks back from an output queue. Per frame, the far end goes to the processing module
 * first, then settings are reloaded, and detector, click suppressor, noise canceller, processing
 * module, gate, limiter and send decision follow. Stages share the mono mix, the detector's
 * probability and one settings snapshot. Engines are created when first needed and dropped when
 * switched off, and CPU guards can take the detector or canceller out of use. Queue sizes rely on
 * one frame leaving for each frame that enters.
 */
#include "mic_chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engines.h"

namespace mic {

namespace {

// Bounds the pool; the constructor reserves this many slots, so pushing a buffer back does not
// reallocate the pool.
constexpr size_t kMaxPooled = 32;

// The one sink of this system: the frame goes back into the output queue.
class SenderSink final : public FrameSink {
public:
    // The chain owns its sinks, so the reference stays valid for the sink's lifetime.
    explicit SenderSink(Chain& chain) : m_chain(chain) {}
    // The frame is queued whatever the sending flag says, which keeps the output queue filled at a
    // steady pace. Its buffer then returns to the pool for the next frame.
    void on_frame(std::vector<float>&& frame, uint32_t, size_t, bool) override {
        m_chain.append_output(frame.data(), frame.size());
        m_chain.return_buffer(std::move(frame));
    }

private:
    Chain& m_chain;
};

}  // namespace

ChainDeps default_deps() {
    ChainDeps deps;
    deps.canceller_factory = make_rnnoise_factory();
    deps.detector_factory = make_rnnoise_detector_factory();
    deps.processing_factory = make_builtin_processing_factory();
    // This clock stands at 0 and is not precise, so time measured inside the stages is 0 and their
    // guards are not fed. The canceller's guard is then driven through report_block_time_us.
    deps.clock = std::make_unique<NullClock>();
    return deps;
}

// Fills each missing dependency with its default, so the chain can use the factories and the clock
// without null checks. A refused rate gives null.
std::unique_ptr<Chain> Chain::create(uint32_t rate, ChainDeps deps) {
    if (!valid_rate(rate)) return nullptr;
    if (!deps.canceller_factory) deps.canceller_factory = make_rnnoise_factory();
    if (!deps.detector_factory) deps.detector_factory = make_rnnoise_detector_factory();
    if (!deps.processing_factory) deps.processing_factory = make_builtin_processing_factory();
    if (!deps.clock) deps.clock = std::make_unique<NullClock>();
    return std::unique_ptr<Chain>(new Chain(rate, std::move(deps)));
}

Chain::Chain(uint32_t rate, ChainDeps deps) : m_rate(rate), m_frame(rate / 100), m_deps(std::move(deps)) {
    m_snap = m_settings.snapshot();
    m_snap_generation = m_settings.generation();
    bool corrected = false;
    m_agc = validate_agc_group(m_snap, corrected);
    size_t const n = m_frame * m_channels;
    // After a call less than one frame is left over, so this leaves room for the next block on top
    // of it.
    m_input.assign(std::max(m_frame, kBlock) + m_frame, 0.0f);
    // process_block trims the far end once it exceeds 20 frames, so at most 20 frames are waiting
    // when the next block is appended.
    m_far.assign(21 * m_frame + kBlock, 0.0f);
    // One frame of silence up front makes the delay exactly one frame and keeps the queue from running short.
    m_output.assign(3 * n + 2 * kBlock, 0.0f);
    m_output_size = n;
    m_zeros.assign(m_frame, 0.0f);
    m_mono.assign(m_frame, 0.0f);
    m_module_mono.assign(m_frame, 0.0f);
    m_pending.assign(n, 0.0f);
    // One flag per input mode value below 256, so that an unknown mode is reported once and not on
    // every frame.
    m_reported_modes.assign(256, false);
    m_pool.reserve(kMaxPooled);
    m_sinks.push_back(std::make_unique<SenderSink>(*this));
    m_stats.set(kLevelAvgDb, -100);
    m_stats.set(kLevelDb, -100);
    m_stats.set(kOutputLevelAvgDb, -100);
    // NaN means no measurement yet; the module's statistics replace it after its first 100
    // successful frames.
    m_stats.set(kErlDb, NAN);
    m_stats.set(kErleDb, NAN);
    m_stats.set(kEchoDelayMs, NAN);
    m_stats.set_flag(kNoiseCancellationEnabled, m_snap.flag(kNoiseCancellation));
}

// A pooled buffer still holds old samples and its old size, so the caller must resize and
// overwrite it.
std::vector<float> Chain::take_buffer() {
    if (m_pool.empty()) return std::vector<float>(m_frame * m_channels, 0.0f);
    std::vector<float> buffer = std::move(m_pool.back());
    m_pool.pop_back();
    return buffer;
}

// When the pool is full the buffer is not moved from, and it is freed with the caller's vector.
void Chain::return_buffer(std::vector<float>&& buffer) {
    if (m_pool.size() < kMaxPooled) m_pool.push_back(std::move(buffer));
}

void Chain::append_output(float const* samples, size_t count) {
    // With this check the drop below cannot exceed what is queued. With room for 1000, 900 queued
    // and 300 arriving, 200 are dropped, 700 stay and the queue ends exactly full.
    if (count > m_output.size()) return;
    if (m_output_size + count > m_output.size()) {
        // Cannot happen with one frame out per frame in; keep the newest audio if it ever does.
        size_t const drop = m_output_size + count - m_output.size();
        std::memmove(m_output.data(), m_output.data() + drop, (m_output_size - drop) * sizeof(float));
        m_output_size -= drop;
    }
    std::memcpy(m_output.data() + m_output_size, samples, count * sizeof(float));
    m_output_size += count;
}

// Takes one block in and gives one block out. The far end is queued before any frame runs, so that
// push_far_end can already use the newest render samples. A null render means there is no far-end
// audio for this block.
void Chain::process_block(float const* input, float const* render, float* output) {
    std::memcpy(m_input.data() + m_input_size, input, kBlock * sizeof(float));
    m_input_size += kBlock;

    if (render != nullptr) {
        m_far_seen = true;
        std::memcpy(m_far.data() + m_far_size, render, kBlock * sizeof(float));
        m_far_size += kBlock;
        // 20 frames are 200 ms. Cutting back to 5 frames means 15 more must pile up before another
        // overrun is counted, instead of one with each block.
        if (m_far_size > 20 * m_frame) {
            // The microphone stalled: keep only the newest 50 ms of the far end.
            size_t const keep = 5 * m_frame;
            std::memmove(m_far.data(), m_far.data() + m_far_size - keep, keep * sizeof(float));
            m_far_size = keep;
            m_stats.add(kRenderOverruns, 1);
        }
    }

    size_t const frame_samples = m_frame * m_channels;
    size_t consumed = 0;
    // A block may complete no frame, one or several. The leftover is moved to the front once,
    // after the loop, so the pointers given to run_frame stay valid.
    while (m_input_size - consumed >= frame_samples) {
        run_frame(m_input.data() + consumed);
        consumed += frame_samples;
    }
    if (consumed > 0) {
        std::memmove(m_input.data(), m_input.data() + consumed, (m_input_size - consumed) * sizeof(float));
        m_input_size -= consumed;
    }

    size_t const take = std::min(kBlock, m_output_size);
    std::memcpy(output, m_output.data(), take * sizeof(float));
    // A short queue is padded with silence, so the caller gets a full block in any case.
    std::fill(output + take, output + kBlock, 0.0f);
    std::memmove(m_output.data(), m_output.data() + take, (m_output_size - take) * sizeof(float));
    m_output_size -= take;
}

double Chain::stat(int id) const {
    // The page reads the setting as it stands, including a trip that the next frame has not seen yet.
    if (id == kNoiseCancellationEnabled) return m_settings.current_flag(kNoiseCancellation) ? 1.0 : 0.0;
    return m_stats.get(id);
}

// The first comparison is written so that NaN fails it too. The time covers the whole block and is
// charged to the canceller while it has a session. The guard counts in frames: a block of a
// quarter frame taking 500 us counts as 0.25 frames, so it is judged as 2000 us per frame.
void Chain::report_block_time_us(double microseconds) {
    if (!(microseconds >= 0) || std::isinf(microseconds)) return;
    double const t = std::trunc(microseconds);
    m_stats.add(kChainTimeUs, t);
    if (!m_snap.flag(kNoiseCancellation) || !m_session) return;
    m_stats.add(kNoiseCancellerTimeUs, t);
    on_canceller_guard(m_canceller_guard.record(t, static_cast<double>(kBlock) / static_cast<double>(m_frame)));
}

// The factory is asked first. If it answers true, the session is dropped but the setting stays on,
// so the next frame that needs a canceller creates a new session through the factory. Otherwise
// noise cancellation is switched off. Both ways destroy m_session, so callers must check it again
// afterwards.
void Chain::on_canceller_guard(CpuGuard::Verdict verdict) {
    if (verdict != CpuGuard::Verdict::Tripped) return;
    if (m_deps.canceller_factory->on_cpu_overuse()) {
        drop_session();
        m_canceller_guard.clear();
        if (auto reason = m_deps.canceller_factory->take_report()) raise(kEventBackendFallback, *reason);
        return;
    }
    trip_canceller(kErrorCancellerCpu);
}

void Chain::fail(ErrorCode code) {
    m_stats.set(kLastError, code);
    raise(kEventError, code);
}

// Gives the module one render frame per captured frame. If less than a frame is queued, silence
// goes out in its place and the partial frame waits for more samples. Before the first render
// block there is no far end at all, so no underrun is counted.
void Chain::push_far_end() {
    if (!m_far_seen) return;
    float const* frame = m_zeros.data();
    bool const whole = m_far_size >= m_frame;
    if (whole) {
        frame = m_far.data();
    } else {
        m_stats.add(kRenderUnderruns, 1);
    }
    if (m_module && m_module->rate() == m_rate && m_module->frame_length() == m_frame)
        m_module->analyze_render(frame, m_frame);
    // A whole frame is used up even without a matching module; otherwise the far end would pile up
    // and be stale when a module starts.
    if (whole) {
        std::memmove(m_far.data(), m_far.data() + m_frame, (m_far_size - m_frame) * sizeof(float));
        m_far_size -= m_frame;
    }
}

void Chain::run_frame(float const* input) {
    double const started = m_deps.clock->now_us();
    // The render frame must reach the module before process_capture handles the microphone frame
    // that goes with it.
    push_far_end();

    std::vector<float> frame = take_buffer();
    size_t const frame_samples = m_frame * m_channels;
    frame.resize(frame_samples);
    std::memcpy(frame.data(), input, frame_samples * sizeof(float));

    bool const valid = valid_rate(m_rate) && m_channels >= 1 && frame.size() == m_frame * m_channels;
    if (!valid) {
        m_stats.add(kInvalidFrames, 1);
        // A refused frame is still handed on, unprocessed, so that the output queue gets a frame
        // for this one as well.
        for (auto& sink : m_sinks) sink->on_frame(std::move(frame), m_rate, m_channels, true);
        return;
    }

    // Settings are taken over here, between frames, so the stages below see one set of values. The
    // format check comes next because it sizes the buffers and states that the stages use.
    reload_settings();
    if (m_rate != m_last_rate || m_channels != m_last_channels) on_format_change();
    measure_input(frame.data());

    uint32_t const mode = m_snap.count(kInputMode);
    bool const known_mode = mode == kVoiceActivity || mode == kPushToTalk;
    if (!known_mode && mode < m_reported_modes.size() && !m_reported_modes[mode]) {
        m_reported_modes[mode] = true;
        raise(kEventUnknownInputMode, mode);
    }

    // Mono mix: the mean of the channels.
    for (size_t i = 0; i < m_frame; ++i) {
        double sum = 0;
        for (size_t c = 0; c < m_channels; ++c) sum += frame[i * m_channels + c];
        m_mono[i] = static_cast<float>(sum / static_cast<double>(m_channels));
    }
    uint32_t const strictness = m_snap.count(kVadAutoThreshold);
    uint32_t const click_depth = m_snap.count(kClickSuppression);
    // The probability has two users: the send decision, for voice activity with strictness 0 to 3
    // and the detector enabled, and the click suppressor. reload_settings repeats this condition
    // and must be kept in step with it.
    bool const detector_needed =
        (mode == kVoiceActivity && strictness <= 3 && m_snap.flag(kVadUseDetector)) || click_depth > 0;
    // The detector hears the mix of the untouched input. Its result must be ready before the click
    // suppressor, which takes it as an argument.
    run_detector(detector_needed);
    run_click_suppressor(frame.data(), m_probability.has_value(), m_probability.value_or(0.0f));

    // The setting just swaps the order. Both stages work in place, so the second one hears the
    // first one's output.
    if (m_snap.flag(kNoiseCancellationDuringProcessing)) {
        run_processing_module(frame.data());
        run_noise_canceller(frame.data());
    } else {
        run_noise_canceller(frame.data());
        run_processing_module(frame.data());
    }

    double gate_gain = 1;
    if (m_snap.flag(kGateEnabled)) {
        Gate::Params const params{m_snap[kGateThreshold], m_snap[kGateFloor], m_snap[kGateRatio]};
        gate_gain = m_gate.process(frame.data(), m_frame, m_channels, m_rate, params);
    } else {
        // Resetting while off makes the gate start fully open, without an old hold, when it is
        // enabled again.
        m_gate.reset();
    }
    double limiter_gain = 1;
    if (m_snap.flag(kBuiltinProcessing)) {
        // Runs after the stages that can raise the level, so the ceiling holds for what they
        // produce.
        limiter_gain = m_limiter.process(frame.data(), m_frame, m_channels, m_rate);
    } else {
        m_limiter.reset();
    }

    m_stats.set(kLimiterGainDb, gain_db(limiter_gain));
    m_stats.set(kGateGainDb, gain_db(gate_gain));
    m_stats.set(kClickGainDb, click_depth > 0 ? gain_db(m_click.lowest_gain()) : 0.0);
    m_stats.set(kClickEvents, static_cast<double>(m_click.events()));
    // Measured before send_decision, which gets the frame writable, so this is the level of the
    // processed audio itself.
    m_output_meter.push(rms_dbfs(frame.data(), frame_samples));
    m_stats.set(kOutputLevelAvgDb, m_output_meter.average());
    m_stats.set(kResidualGainDb, gain_db(m_residual_gain));

    bool const sending = send_decision(frame.data());
    m_stats.set_flag(kSending, sending);

    m_stats.add(kFrames, 1);
    ++m_frame_count;
    m_stats.add(kChainTimeUs, std::max(0.0, m_deps.clock->now_us() - started));
    // 1000 frames of 10 ms make this event come every 10 seconds.
    if (m_frame_count % 1000 == 0) raise(kEventStatsWindow, 0);

    for (auto& sink : m_sinks) sink->on_frame(std::move(frame), m_rate, m_channels, sending);
}

void Chain::reload_settings() {
    // If agc_lock_free() answers false the old snapshot stays in use. The generation is not
    // recorded then, so the next frame tries again.
    if (m_settings.generation() == m_snap_generation || !m_settings.agc_lock_free()) return;
    SettingValues const previous = m_snap;
    m_snap = m_settings.snapshot();
    m_snap_generation = m_settings.generation();
    bool corrected = false;
    m_agc = validate_agc_group(m_snap, corrected);
    // Raised when the AGC values turn from valid to corrected, not on each reload while they stay
    // wrong.
    if (corrected && !m_agc_invalid) raise(kEventAgcConfigInvalid, 0);
    m_agc_invalid = corrected;

    // The session belongs to the old choice of canceller; without one, run_noise_canceller creates
    // a new session on the next frame that needs it.
    if (previous[kAlternativeCanceller] != m_snap[kAlternativeCanceller]) drop_session();
    if (!m_snap.flag(kNoiseCancellation)) {
        drop_session();
        m_canceller_guard.clear();
    } else if (!previous.flag(kNoiseCancellation)) {
        // Strikes from an earlier run must not count against a canceller that was just switched
        // on.
        m_canceller_guard.clear();
    }
    if (previous.count(kInputMode) != m_snap.count(kInputMode)) m_send.clear();
    if (previous.count(kVadAutoThreshold) != m_snap.count(kVadAutoThreshold))
        m_send.set_strictness(m_snap.count(kVadAutoThreshold));
    bool const detector_needed = (m_snap.count(kInputMode) == kVoiceActivity && m_snap.count(kVadAutoThreshold) <= 3 &&
                                  m_snap.flag(kVadUseDetector)) ||
                                 m_snap.count(kClickSuppression) > 0;
    // Going back to None also clears Failed, so a detector that broke down or was too slow gets a
    // new try once it has been unneeded for a while.
    if (!detector_needed) {
        m_detector.reset();
        m_detector_state = DetectorState::None;
    }
    m_stats.set_flag(kNoiseCancellationEnabled, m_snap.flag(kNoiseCancellation));
}

// Resets what depends on rate, channels or frame length. The canceller session and the processing
// module are not touched here, because their own stages compare the format and recreate them.
void Chain::on_format_change() {
    m_last_rate = m_rate;
    m_last_channels = m_channels;
    m_send.resize(m_frame * m_channels);
    m_click.configure(m_rate, m_channels, m_frame);
    m_has_pending = false;
    m_gate.reset();
    m_limiter.reset();
    m_detector.reset();
    m_detector_state = DetectorState::None;
}

void Chain::measure_input(float const* frame) {
    double const level = rms_dbfs(frame, m_frame * m_channels);
    m_input_meter.push(level);
    m_stats.set(kLevelDb, level);
    m_stats.set(kLevelAvgDb, m_input_meter.average());
    // Waits for 20 levels, 200 ms of input, so that the first few frames cannot raise a false
    // alarm. After that the event is raised just when the state changes.
    if (!m_input_meter.full()) return;
    bool const no_input = m_input_meter.average() < m_snap[kNoInputThreshold];
    if (no_input == m_no_input) return;
    m_no_input = no_input;
    m_stats.set_flag(kNoInput, no_input);
    raise(kEventNoInput, no_input ? 1 : 0);
}

// Leaves a probability in m_probability, or none if the detector is not needed, has failed or was
// too slow. The state goes from None to Active or Failed. Failed lasts until the detector is no
// longer needed or the format changes, so a broken engine is not recreated on every frame.
void Chain::run_detector(bool needed) {
    // Clears the previous frame's value, which would otherwise pass for a current one.
    m_probability.reset();
    if (!needed) {
        m_detector.reset();
        m_detector_state = DetectorState::None;
    } else {
        if (m_detector_state == DetectorState::None) {
            m_detector = m_deps.detector_factory->create(m_rate);
            m_detector_state = m_detector ? DetectorState::Active : DetectorState::Failed;
            if (!m_detector) fail(kErrorStageFailed);
            m_detector_guard.clear();
        }
        if (m_detector_state == DetectorState::Active) {
            double const started = m_deps.clock->now_us();
            m_probability = m_detector->probability(m_mono.data(), m_frame);
            if (!m_probability) {
                m_detector.reset();
                m_detector_state = DetectorState::Failed;
                fail(kErrorStageFailed);
            } else if (m_deps.clock->is_precise() &&
                       m_detector_guard.record(m_deps.clock->now_us() - started, 1) == CpuGuard::Verdict::Tripped) {
                // Too slow for the audio thread: decide by energy from now on.
                m_probability.reset();
                m_detector.reset();
                m_detector_state = DetectorState::Failed;
                fail(kErrorDetectorCpu);
            }
        }
    }
    m_stats.set_flag(kDetectorActive, m_detector_state == DetectorState::Active);
}

void Chain::run_click_suppressor(float* frame, bool has_p, double p) {
    uint32_t const depth = m_snap.count(kClickSuppression);
    if (depth == 0) {
        // Resets just once after switching off. A held-back frame is discarded, and with it the
        // one-frame lag ends.
        if (m_has_pending || !m_click.idle()) {
            m_click.reset();
            m_has_pending = false;
        }
        return;
    }
    // Analysis runs on each arriving frame even if that frame is held back, since the suppressor's
    // history needs them all in order.
    ClickSuppressor::Analysis const analysis = m_click.analyze(m_mono.data(), m_frame, has_p, p);
    size_t const frame_samples = m_frame * m_channels;
    if (!m_snap.flag(kClickLookahead)) {
        m_has_pending = false;
        m_click.decide(analysis, nullptr, depth);
        m_click.apply(frame, m_frame);
        return;
    }
    if (!m_has_pending) {
        // Look-ahead starts with one frame of silence: the output lags by a frame from now on.
        std::memcpy(m_pending.data(), frame, frame_samples * sizeof(float));
        std::fill(frame, frame + frame_samples, 0.0f);
        m_pending_analysis = analysis;
        m_has_pending = true;
        return;
    }
    // The held frame is decided with the newly arrived one as look-ahead. The swap then puts the
    // finished frame out and keeps the new, still untouched one for the next call, together with
    // its analysis.
    m_click.decide(m_pending_analysis, &analysis, depth);
    m_click.apply(m_pending.data(), m_frame);
    for (size_t i = 0; i < frame_samples; ++i) std::swap(frame[i], m_pending[i]);
    m_pending_analysis = analysis;
}

void Chain::drop_session() {
    m_session.reset();
    m_session_rate = 0;
    m_session_channels = m_session_length = 0;
}

// Switches the setting itself off, so cancellation stays off until it is enabled again. m_snap
// still shows the old value for the rest of this frame, which is why the statistic is set
// directly.
void Chain::trip_canceller(ErrorCode code) {
    m_settings.force_noise_cancellation_off();
    m_stats.set_flag(kNoiseCancellationEnabled, false);
    drop_session();
    m_canceller_guard.clear();
    fail(code);
}

void Chain::run_noise_canceller(float* frame) {
    bool const on = m_snap.flag(kNoiseCancellation);
    bool const skip = !on || (m_snap.flag(kSkipNoiseCancellationIfMuted) && m_settings.muted());
    // Skipping because of mute keeps the session, so unmuting needs no new one. The residual gain
    // returns to 1, so that no old attenuation is carried over.
    if (skip) {
        m_residual_smoothed = m_residual_gain = 1;
        m_stats.set_flag(kNoiseCancellerActive, on && m_session != nullptr);
        return;
    }
    double const started = m_deps.clock->now_us();
    bool created = false;
    // A session fits one rate, channel count and frame length; a change in any of them needs a new
    // one.
    if (!m_session || m_session_rate != m_rate || m_session_channels != m_channels || m_session_length != m_frame) {
        drop_session();
        m_session = m_deps.canceller_factory->create(m_rate, m_frame);
        if (!m_session) {
            trip_canceller(kErrorStageFailed);
            m_stats.set_flag(kNoiseCancellerActive, false);
            return;
        }
        m_session_rate = m_rate;
        m_session_channels = m_channels;
        m_session_length = m_frame;
        m_work.assign(m_frame, 0);
        ++m_sessions_created;
        created = true;
    }
    for (size_t i = 0; i < m_frame; ++i) {
        double sum = 0;
        for (size_t c = 0; c < m_channels; ++c) sum += frame[i * m_channels + c];
        // The session works on 16-bit mono: 0.5 becomes 16384, while 1.0 would become 32768 and is
        // clamped to 32767.
        double const scaled = std::round(sum / static_cast<double>(m_channels) * 32768.0);
        m_work[i] = static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
    }
    bool const ok = m_session->process(m_work.data(), m_frame);
    // On success all channels get the same mono result. On failure the frame keeps its input
    // samples.
    if (ok) {
        for (size_t i = 0; i < m_frame; ++i) {
            float const y = static_cast<float>(m_work[i] / 32768.0);
            for (size_t c = 0; c < m_channels; ++c) frame[i * m_channels + c] = y;
        }
    }
    if (created) {
        raise(kEventSessionCreated, m_rate);
        if (auto reason = m_deps.canceller_factory->take_report()) raise(kEventBackendFallback, *reason);
    }
    if (!ok) {
        auto const before = static_cast<uint64_t>(m_stats.get(kNoiseCancellationFailures));
        m_stats.add(kNoiseCancellationFailures, 1);
        // Reports the 1st, 101st, 201st failure and so on, so a lasting fault does not flood the
        // listener.
        if (before % 100 == 0) raise(kEventNoiseCancellationFailed, 0);
    }
    m_stats.add(kNoiseCancellerFrames, 1);
    double const elapsed = std::max(0.0, m_deps.clock->now_us() - started);
    m_stats.add(kNoiseCancellerTimeUs, elapsed);
    if (m_deps.clock->is_precise()) {
        on_canceller_guard(m_canceller_guard.record(elapsed, 1));
        // The guard may just have destroyed the session, and the code below would use it.
        if (!m_session) {
            m_stats.set_flag(kNoiseCancellerActive, false);
            return;
        }
    }

    // Residual suppression: lower what the canceller left when it hears no voice.
    std::optional<float> const probability = ok ? m_session->voice_probability() : std::nullopt;
    uint32_t const residual = m_snap.count(kResidualSuppression);
    if (ok && residual > 0 && probability) {
        // A value that is not finite counts as voice, so a bad reading cannot mute speech.
        double const p = std::isfinite(*probability) ? std::clamp<double>(*probability, 0, 1) : 1.0;
        // Rises at once and falls by 7% per frame. After a probability of 1 followed by 0, the
        // gain starts to drop at the 8th frame, below 0.6, and reaches the floor at the 23rd,
        // below 0.2.
        m_residual_smoothed = std::max(p, m_residual_smoothed * 0.93);
        // A setting of 100 gives -20 dB, a gain of 0.1; 50 gives -10 dB, about 0.32. With floor
        // 0.1 and a smoothed value of 0.4 the target is 0.55.
        double const floor = std::pow(10.0, -20.0 * std::min<uint32_t>(residual, 100) / 100.0 / 20.0);
        double const target = floor + (1 - floor) * std::clamp((m_residual_smoothed - 0.2) / 0.4, 0.0, 1.0);
        double const previous = m_residual_gain;
        // Opens within 1 ms so that word beginnings are kept, and closes over the whole frame; the
        // ramp avoids a step in the gain.
        size_t const ramp = target > previous ? std::max<size_t>(1, m_rate / 1000) : m_frame;
        for (size_t i = 0; i < m_frame; ++i) {
            double const g = i < ramp ? previous + (target - previous) * static_cast<double>(i + 1) / ramp : target;
            for (size_t c = 0; c < m_channels; ++c) frame[i * m_channels + c] *= static_cast<float>(g);
        }
        m_residual_gain = target;
    } else {
        m_residual_smoothed = m_residual_gain = 1;
    }
    m_stats.set_flag(kNoiseCancellerActive, m_snap.flag(kNoiseCancellation) && m_session != nullptr);
}

ProcessingConfig Chain::processing_config() const {
    ProcessingConfig config;
    config.echo_cancellation = m_snap.flag(kEchoCancellation);
    config.noise_suppression = m_snap.flag(kNoiseSuppression);
    config.noise_suppression_level = std::min<uint32_t>(m_snap.count(kNoiseSuppressionLevel), 3);
    config.high_pass_filter = m_snap.flag(kHighPassFilter);
    // Gain control needs both the user's switch and the enabled flag of the validated AGC group.
    config.gain_control = m_snap.flag(kAutomaticGainControl) && m_agc.enabled;
    config.adaptive_digital = m_agc.enable_digital;
    config.fixed_gain_db = m_agc.fixed_gain_db;
    config.headroom_db = m_agc.headroom_db;
    config.max_gain_db = m_agc.max_gain_db;
    config.initial_gain_db = m_agc.initial_gain_db;
    config.max_gain_change_db_per_second = m_agc.max_gain_change_db_per_second;
    config.max_output_noise_level_dbfs = m_agc.max_output_noise_level_dbfs;
    return config;
}

void Chain::run_processing_module(float* frame) {
    ProcessingConfig const config = processing_config();
    bool const wanted = m_snap.flag(kBuiltinProcessing) && (config.echo_cancellation || config.noise_suppression ||
                                                            config.high_pass_filter || config.gain_control);
    if (!wanted) {
        // Destroying the module also discards what it has adapted to; it starts afresh when wanted
        // again.
        m_module.reset();
        m_stats.set_flag(kBuiltinActive, false);
        return;
    }
    ++m_frames_since_config;
    // If creation fails, m_module stays null, so it is tried again on the next frame and this one
    // counts as a failure below.
    if (!m_module || m_module->rate() != m_rate) {
        m_module = m_deps.processing_factory->create(m_rate, config);
        m_module_config = config;
        m_frames_since_config = 0;
        m_module_successes = 0;
        // A new module has not been told the delay, so the remembered value is cleared to have it
        // sent again.
        m_given_delay.reset();
    } else if (!(config == m_module_config) && m_frames_since_config >= 20) {
        // Reconfiguring costs a re-initialisation, so changes reach the module at most every 20 frames.
        m_module->reconfigure(config);
        m_module_config = config;
        m_frames_since_config = 0;
    }
    uint32_t const delay = std::min<uint32_t>(m_snap.count(kStreamDelayMs), 500);
    if (m_module && m_given_delay != delay) {
        m_module->set_stream_delay_ms(delay);
        m_given_delay = delay;
    }

    double const started = m_deps.clock->now_us();
    // With one channel the module works directly on the frame; with more it gets a mix, which is
    // copied to all channels on success.
    float* mono = frame;
    if (m_channels > 1) {
        for (size_t i = 0; i < m_frame; ++i) {
            double sum = 0;
            for (size_t c = 0; c < m_channels; ++c) sum += frame[i * m_channels + c];
            m_module_mono[i] = static_cast<float>(sum / static_cast<double>(m_channels));
        }
        mono = m_module_mono.data();
    }
    bool const ok = m_module && m_module->process_capture(mono, m_frame);
    if (ok) {
        if (m_channels > 1)
            for (size_t i = 0; i < m_frame; ++i)
                for (size_t c = 0; c < m_channels; ++c) frame[i * m_channels + c] = mono[i];
        m_stats.add(kBuiltinFrames, 1);
        m_stats.add(kBuiltinTimeUs, std::max(0.0, m_deps.clock->now_us() - started));
        // Echo statistics are read once per 100 successful frames, about a second; a value the
        // module does not have is published as NaN.
        if (++m_module_successes % 100 == 0) {
            EchoStatistics const echo = m_module->statistics();
            m_stats.set(kErlDb, echo.erl_db.value_or(NAN));
            m_stats.set(kErleDb, echo.erle_db.value_or(NAN));
            m_stats.set(kEchoDelayMs, echo.delay_ms.value_or(NAN));
        }
    } else {
        auto const before = static_cast<uint64_t>(m_stats.get(kBuiltinFailures));
        m_stats.add(kBuiltinFailures, 1);
        if (before % 100 == 0) raise(kEventProcessingFailed, 0);
    }
    m_stats.set_flag(kBuiltinActive, m_module != nullptr);
}

// The voice decision gets the unprocessed mono mix and the detector's probability, which may be
// empty. Push-to-talk reads the key state live rather than from the snapshot, so a press counts on
// the next frame. An unknown mode sends everything.
bool Chain::send_decision(float* frame) {
    uint32_t const mode = m_snap.count(kInputMode);
    if (mode == kVoiceActivity) {
        SendDecision::Outcome const outcome =
            m_send.voice_activity(frame, m_mono.data(), m_frame, m_probability, m_snap);
        if (outcome.vad_level_payload) raise(kEventVadLevel, *outcome.vad_level_payload);
        return outcome.sending;
    }
    if (mode == kPushToTalk) {
        return m_send.push_to_talk(frame, m_settings.push_to_talk_pressed(), m_snap.count(kPttReleaseDelay));
    }
    return true;
}

}  // namespace mic
