#pragma once

#include "app_handle.h"
#include "json.h"
#include "result.h"

#include <chrono>

namespace lumetta {

inline constexpr char const* kLogBrowserLabel = "logbrowser";

// The run-time window of the log browser: the application page, decorated, 1100 x 750.
WindowSpec log_browser_window_spec();

// Focuses the log-browser window, or creates it when there is none. Called from a pool thread:
// the look-up and the window work happen in one task on the main thread, so two calls close
// together cannot both create it. `wait` bounds how long the caller waits for the main thread.
Result<Json> open_log_browser(AppHandle& app, std::chrono::milliseconds wait = std::chrono::seconds(10));

}  // namespace lumetta
