/*
 * Checks LIBGL_ALWAYS_SOFTWARE first: set to anything but empty, 0 or false, it decides alone.
 * Otherwise a renderD entry means hardware, and an unreadable directory means software.
 */
#include "render_policy.h"

namespace lumetta::shell {

bool renders_in_software(EnvReader const& env, std::filesystem::path const& dri_dir) {
    auto forced = env("LIBGL_ALWAYS_SOFTWARE");
    if (forced && !forced->empty() && *forced != "0" && *forced != "false") return true;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(dri_dir, ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
}

}  // namespace lumetta::shell
