#pragma once

#include <cstdint>

namespace mic {

// Switches a stage off when its time per frame stays at or above a budget for several windows in a row,
// so that one slow second does not.
class CpuGuard {
public:
    enum class Verdict { Ok, Strike, Tripped };

    CpuGuard(double budget_us, double window_frames, int strike_limit)
        : m_budget_us(budget_us), m_window_frames(window_frames), m_strike_limit(strike_limit) {}

    Verdict record(double time_us, double frames) {
        m_time_us += time_us;
        m_frames += frames;
        m_window += frames;
        if (m_window < m_window_frames) return Verdict::Ok;
        double const per_frame = m_frames > 0 ? m_time_us / m_frames : 0.0;
        m_time_us = m_frames = m_window = 0;
        if (per_frame < m_budget_us) {
            m_strikes = 0;
            return Verdict::Ok;
        }
        if (++m_strikes < m_strike_limit) return Verdict::Strike;
        m_strikes = 0;
        return Verdict::Tripped;
    }

    void clear() { m_time_us = m_frames = m_window = 0, m_strikes = 0; }

private:
    double m_budget_us;
    double m_window_frames;
    int m_strike_limit;
    double m_time_us = 0;
    double m_frames = 0;
    double m_window = 0;
    int m_strikes = 0;
};

// The chain's clock. The module has none of its own: timing comes from the worklet.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now_us() = 0;
    virtual bool is_precise() const = 0;
};

class NullClock final : public Clock {
public:
    double now_us() override { return 0.0; }
    bool is_precise() const override { return false; }
};

}  // namespace mic
