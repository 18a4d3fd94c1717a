#pragma once

#include "json.h"
#include "result.h"

#include <functional>
#include <optional>
#include <string>

namespace lumetta {

// A window to create at run time (the log browser).
struct WindowSpec {
    std::string label;
    std::string url;  // a page of the asset table, for example "index.html"
    std::string title;
    int width = 800;
    int height = 600;
    int min_width = 0;
    int min_height = 0;
    bool decorations = true;
    bool visible = true;
    bool resizable = true;
};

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
    virtual Result<void> create_window(WindowSpec const& definition) = 0;
    // Sends a host event to every page that listens for it.
    virtual void emit(std::string const& event, Json const& payload) = 0;
    virtual void request_exit(std::optional<int> code) = 0;
};

}  // namespace lumetta
