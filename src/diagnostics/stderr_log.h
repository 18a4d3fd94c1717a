#pragma once

#include <cstdint>
#include <filesystem>

namespace lumetta::diagnostics {

inline constexpr std::uintmax_t kStderrLogReset = 1'000'000;

// Prepares `file` for this run: parents created, a file past kStderrLogReset bytes started
// afresh, the banner appended. Returns the open descriptor, or -1 (nothing to redirect to).
int open_stderr_log(std::filesystem::path const& file, long pid);

}  // namespace lumetta::diagnostics
