#pragma once

#include "paths.h"

#include <chrono>
#include <functional>

namespace lumetta {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// The monotonic clock for the host's time limits. Under test automation (LUMETTA_AUTOMATION=1)
// with LUMETTA_TEST_CLOCK_FILE set, it runs ahead of the real one by the whole milliseconds that
// file holds, read at every call, so an end-to-end test lets a long limit pass without waiting.
// A missing or unreadable file adds nothing.
SteadyClock host_steady_clock(EnvReader const& env);

}  // namespace lumetta
