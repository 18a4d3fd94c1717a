#pragma once

#include "result.h"

#include <filesystem>
#include <string_view>

namespace lumetta {

// Writes `<path>.json.tmp`-style temp file, fsyncs it, renames it over `path`, then fsyncs the
// directory, so a reader sees either the old file or the whole new one. The file gets `mode`.
Result<void> write_file_atomic(std::filesystem::path const& path, std::string_view contents, unsigned mode = 0600);

// Reads a whole file; an absent file is an error whose message starts with "not found".
Result<std::string> read_file(std::filesystem::path const& path);

}  // namespace lumetta
