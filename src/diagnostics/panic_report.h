#pragma once

#include "../lib/json.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace lumetta::diagnostics {

inline constexpr std::size_t kPanicEventChars = 4000;
inline constexpr char const* kPanicLogTarget = "app_lib::diagnostics";

// "main" for the main thread, the thread's own name, or "<unnamed>" for a thread that never got one.
// Writes into `out` (at least 16 bytes) without allocating, so the signal path may use it.
void thread_display_name(char* out, std::size_t size);
std::string thread_display_name();

// "panic on thread '{thread}': {description}", a line feed, then the backtrace.
std::string panic_report(std::string_view thread, std::string_view description, std::string_view backtrace);

// {"backtrace": the report's first 4,000 characters, "info": the description, "thread": the name}
Json panic_event_data(std::string_view thread, std::string_view description, std::string_view report);

// The uncaught exception's type and message, or a note that there was none.
std::string describe_exception(std::exception_ptr const& error);

// "{message} (at {file}:{line})", the file from its "src/" on.
std::string describe_fatal(std::string_view message, char const* file, unsigned line);

// The calling thread's stack, one frame per line, symbols demangled.
std::string capture_backtrace();

}  // namespace lumetta::diagnostics
