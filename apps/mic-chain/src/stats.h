#pragma once

#include <array>
#include <cstdint>

namespace mic {

// Statistic ids the page reads; the numbers are the contract with the page.
enum StatId : int {
    kFrames = 0,
    kInvalidFrames = 1,
    kNoiseCancellerFrames = 2,
    kNoiseCancellerTimeUs = 3,
    kNoiseCancellationFailures = 4,
    kChainTimeUs = 5,
    kSending = 6,
    kNoiseCancellerActive = 7,
    kDetectorActive = 8,
    kNoInput = 9,
    kLastError = 10,
    kLevelAvgDb = 11,
    kLevelDb = 12,
    kBuiltinFrames = 13,
    kBuiltinTimeUs = 14,
    kBuiltinFailures = 15,
    kBuiltinActive = 16,
    kErlDb = 17,
    kErleDb = 18,
    kEchoDelayMs = 19,
    kRenderUnderruns = 20,
    kRenderOverruns = 21,
    kNoiseCancellationEnabled = 22,
    kOutputLevelAvgDb = 23,
    kResidualGainDb = 24,
    kNoiseCancellerBackend = 25,
    kBackendFallbackReason = 26,
    kClickEvents = 27,
    kClickGainDb = 28,
    kGateGainDb = 29,
    kLimiterGainDb = 30,
};

inline constexpr int kStatCount = 31;

class Stats {
public:
    double get(int id) const { return id >= 0 && id < kStatCount ? m_values[static_cast<size_t>(id)] : 0.0; }
    void set(StatId id, double value) { m_values[id] = value; }
    void add(StatId id, double amount) { m_values[id] += amount; }
    void set_flag(StatId id, bool on) { m_values[id] = on ? 1.0 : 0.0; }

private:
    std::array<double, kStatCount> m_values{};
};

// Event kinds the page decodes; the numbers are the contract with the page.
enum EventKind : uint32_t {
    kEventError = 1,
    kEventNoiseCancellationFailed = 2,
    kEventSessionCreated = 3,
    kEventStatsWindow = 4,
    kEventNoInput = 5,
    kEventAgcConfigInvalid = 6,
    kEventProcessingFailed = 7,
    kEventVadLevel = 8,
    kEventUnknownInputMode = 9,
    kEventBackendFallback = 10,
};

// Error codes carried by kEventError and published as lastError.
enum ErrorCode : uint32_t {
    kErrorCancellerCpu = 1,
    kErrorDetectorCpu = 3,
    kErrorStageFailed = 5,
};

// 64 slots; a new event is dropped while 64 are unread.
class EventRing {
public:
    static constexpr uint64_t kSlots = 64;

    void raise(EventKind kind, uint32_t payload) {
        if (m_written - m_read >= kSlots) return;
        m_slots[m_written % kSlots] = (static_cast<uint64_t>(kind) << 32) | payload;
        ++m_written;
    }

    // The oldest unread event, or 0. Values stay below 2^53, so the double is exact.
    double poll() {
        while (m_read < m_written) {
            uint64_t const value = m_slots[m_read % kSlots];
            ++m_read;
            uint32_t const kind = static_cast<uint32_t>(value >> 32);
            uint32_t const payload = static_cast<uint32_t>(value);
            bool const known_error =
                payload == kErrorCancellerCpu || payload == kErrorDetectorCpu || payload == kErrorStageFailed;
            // An error with an unknown code is consumed and answered as "no event".
            if (kind == kEventError && !known_error) return 0.0;
            return static_cast<double>(value);
        }
        return 0.0;
    }

private:
    std::array<uint64_t, kSlots> m_slots{};
    uint64_t m_written = 0;
    uint64_t m_read = 0;
};

}  // namespace mic
