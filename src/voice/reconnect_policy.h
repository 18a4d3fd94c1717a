#pragma once

#include <optional>

namespace lumetta::voice {

// The room's reconnect policy, the same as the page's client-library path: the delay before retry
// n is 1000 × n ms (the first retry is immediate) and the second retry is never made.
inline std::optional<int> reconnect_delay_ms(int retry_count) {
    if (retry_count >= 2) return std::nullopt;
    return 1000 * retry_count;
}

}  // namespace lumetta::voice
