#pragma once

#include "../lib/app_handle.h"
#include "../lib/json.h"
#include "../lib/result.h"

#include <chrono>

namespace lumetta {

// Focuses the log-browser window, or creates it when there is none. Called from a pool thread:
// the look-up and the window work happen in one task on the main thread, so two calls close
// together cannot both create it. `wait` bounds how long the caller waits for the main thread.
Result<Json> open_log_browser(AppHandle& app, std::chrono::milliseconds wait = std::chrono::seconds(10));

}  // namespace lumetta
