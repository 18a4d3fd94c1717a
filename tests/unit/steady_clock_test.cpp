/*
 * Checks a steady clock that a file can push forward while the automation variable is set. The
 * tests measure the clock's lead over the real one, first for several file contents and settings,
 * then across a file change under a single clock.
 */
#include "lib/steady_clock.h"

#include "../support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumetta {
namespace {

using namespace std::chrono_literals;

// How far the host's clock runs ahead of the real one, to the second.
std::chrono::seconds ahead(SteadyClock const& clock) {
    // Two clock readings are a moment apart, so the raw difference is slightly off; rounding to
    // the nearest second hides that.
    return std::chrono::round<std::chrono::seconds>(clock() - std::chrono::steady_clock::now());
}

TEST(HostSteadyClock, RunsAheadOnlyUnderAutomationByWhatTheFileHolds) {
    testing::ScratchDir dir;
    auto file = (dir / "ahead").string();
    struct Case {
        char const* automation;  // null: unset
        char const* contents;    // null: no file
        std::chrono::seconds expected;
    };
    // The file holds milliseconds: 120200 is 120.2 s and rounds to 120 s. Surrounding whitespace
    // is accepted; negative numbers and words give no lead.
    Case const cases[] = {
        {"1", "120200", 120s}, {"1", " 3000\n", 3s},    {"1", nullptr, 0s},  {"1", "soon", 0s},
        {"1", "-5000", 0s},    {nullptr, "120500", 0s}, {"0", "120500", 0s},
    };
    for (auto const& c : cases) {
        std::filesystem::remove(file);
        if (c.contents) std::ofstream(file) << c.contents;
        std::map<std::string, std::string> vars{{"LUMETTA_TEST_CLOCK_FILE", file}};
        if (c.automation) vars["LUMETTA_AUTOMATION"] = c.automation;
        EXPECT_EQ(ahead(host_steady_clock(testing::env_of(vars))), c.expected)
            << (c.automation ? c.automation : "unset") << " " << (c.contents ? c.contents : "no file");
    }
}

TEST(HostSteadyClock, ReadsTheFileAtEveryCall) {
    testing::ScratchDir dir;
    auto file = (dir / "ahead").string();
    auto clock = host_steady_clock(testing::env_of({{"LUMETTA_AUTOMATION", "1"}, {"LUMETTA_TEST_CLOCK_FILE", file}}));
    EXPECT_EQ(ahead(clock), 0s);
    // The clock was made before the file existed, so the new lead shows that nothing was cached.
    std::ofstream(file) << "60000";
    EXPECT_EQ(ahead(clock), 60s);
}

}  // namespace
}  // namespace lumetta
