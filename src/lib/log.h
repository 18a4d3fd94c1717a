#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetta::log {

enum class Level { Error, Warn, Info, Debug, Trace };

inline constexpr std::uintmax_t kFileLimit = 1'000'000;

// [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message  (UTC), without the line feed.
std::string format_line(std::time_t when, std::string_view target, Level level, std::string_view message);

// Starts writing to `dir/lumetta.log` besides standard output. A file that already holds
// kFileLimit bytes or more is started afresh. Failures leave logging on standard output only.
void init_file(std::filesystem::path const& dir, std::uintmax_t limit = kFileLimit);
// Stops writing to the file (tests).
void close_file();
// Writes to standard output only when `on`; tests turn it off.
void set_stdout(bool on);

// Records below Info are dropped.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

}  // namespace lumetta::log
