#pragma once

#include "app_config.h"
#include "json.h"
#include "result.h"

#include <functional>
#include <optional>
#include <string>

namespace lumetta {

// What host code may ask of the desktop shell. Window requests may be made from any
// thread; they are carried out on the main thread. Tests use a fake.
class AppHandle {
public:
    virtual ~AppHandle() = default;

    virtual void run_on_main(std::function<void()> task) = 0;
    virtual bool has_window(std::string const& label) = 0;
    virtual Result<void> show_window(std::string const& label) = 0;
    virtual Result<void> hide_window(std::string const& label) = 0;
    virtual Result<void> focus_window(std::string const& label) = 0;
    virtual Result<void> close_window(std::string const& label) = 0;
    // Must be called on the main thread.
    virtual Result<void> create_window(config::WindowConfig const& definition) = 0;
    // Sends a host event to every page that listens for it.
    virtual void emit(std::string const& event, Json const& payload) = 0;
    virtual void request_exit(std::optional<int> code) = 0;
};

}  // namespace lumetta
