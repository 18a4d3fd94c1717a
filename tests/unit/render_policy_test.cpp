/*
 * Checks how the environment and a directory of device nodes together decide between software and
 * hardware rendering.
 */
#include "shell/render_policy.h"

#include "../support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumetta::shell {
namespace {

TEST(RenderPolicy, SoftwareWithoutARenderNodeOrWhenAskedFor) {
    testing::ScratchDir gpu, no_gpu;
    // An ordinary file with this name is enough to count as a render node; `card0` alone is not.
    std::ofstream(gpu / "renderD128").put('x');
    std::ofstream(no_gpu / "card0").put('x');
    struct Case {
        std::map<std::string, std::string> env;
        std::filesystem::path dri;
        bool software;
    };
    // Of the values tried, just "1" forces software; "0" and an empty value leave the decision to
    // the directory.
    Case const cases[] = {
        {{}, gpu.path(), false},
        {{}, no_gpu.path(), true},
        {{}, gpu / "missing", true},
        {{{"LIBGL_ALWAYS_SOFTWARE", "1"}}, gpu.path(), true},
        {{{"LIBGL_ALWAYS_SOFTWARE", "0"}}, gpu.path(), false},
        {{{"LIBGL_ALWAYS_SOFTWARE", ""}}, gpu.path(), false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(renders_in_software(testing::env_of(c.env), c.dri), c.software) << c.dri;
}

}  // namespace
}  // namespace lumetta::shell
