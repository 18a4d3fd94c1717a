#pragma once

#include "result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lumetta {

// Reads one environment variable; tests pass their own.
using EnvReader = std::function<std::optional<std::string>(char const* name)>;

EnvReader process_env();

inline constexpr char const* kAppIdentifier = "q-vorn.lumetta";

// XDG_DATA_HOME, else HOME/.local/share, joined with the identifier.
Result<std::filesystem::path> data_dir(EnvReader const& env);
// data_dir/logs
Result<std::filesystem::path> log_dir(EnvReader const& env);
// LUMETTA_JOURNAL_DIR when set and not empty (verbatim), else log_dir/journal.
Result<std::filesystem::path> journal_dir(EnvReader const& env);
// LUMETTA_SETTINGS_DIR when set, else data_dir.
Result<std::filesystem::path> settings_dir(EnvReader const& env);

// Creates a directory (and parents) with mode 0700 for the new ones.
Result<void> ensure_private_dir(std::filesystem::path const& dir);

}  // namespace lumetta
