#include "log_browser.h"

#include <future>
#include <memory>

namespace lumetta {

using config::kLogBrowserLabel;

Result<Json> open_log_browser(AppHandle& app, std::chrono::milliseconds wait) {
    // Shared with the task: it may still run after a caller that gave up waiting has returned.
    auto done = std::make_shared<std::promise<Result<void>>>();
    auto answer = done->get_future();
    app.run_on_main([&app, done] {
        if (app.has_window(kLogBrowserLabel))
            done->set_value(app.focus_window(kLogBrowserLabel));
        else
            done->set_value(app.create_window(config::log_browser_window()));
    });
    if (answer.wait_for(wait) != std::future_status::ready)
        return make_error("the main thread did not answer the window request in time");
    auto result = answer.get();
    if (result.is_error()) return result.release_error();
    return Json(nullptr);
}

}  // namespace lumetta
