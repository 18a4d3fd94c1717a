#pragma once

#include "../lib/paths.h"

#include <filesystem>

namespace lumetta::shell {

// Whether GL would be Mesa's software renderer: no GPU render node, or software asked for. The
// web view's accelerated compositing then only costs window-sized buffers in the web process.
bool renders_in_software(EnvReader const& env, std::filesystem::path const& dri_dir = "/dev/dri");

}  // namespace lumetta::shell
