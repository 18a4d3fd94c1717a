/*
 * Pins down which window labels may call which built-in commands, and keeps that list in step with
 * the commands the host implements. One table gives the expected answer for main, logbrowser and
 * splash, with refused keys beside granted ones. The other tests walk the command table and split
 * it on the "plugin:" prefix: prefixed names must match the granted keys in both directions, and
 * the rest must have no grant for main.
 */
#include "access_rules.h"

#include "app/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumetta {
namespace {

TEST(AccessRules, GrantsPerWindow) {
    struct Case {
        char const* key;
        bool main, logbrowser, splash;
    };
    Case const cases[] = {
        {"plugin:window|minimize", true, true, false},
        {"plugin:window|toggle_maximize", true, true, false},
        {"plugin:window|close", true, true, false},
        {"plugin:window|start_dragging", true, true, false},
        {"plugin:window|set_fullscreen", true, false, false},
        {"plugin:window|is_maximized", true, true, false},
        {"plugin:window|set_title", false, false, false},
        {"plugin:shell|open", true, false, false},
        {"plugin:shell|execute", false, false, false},
        {"plugin:autostart|enable", true, false, false},
        {"plugin:autostart|disable", true, false, false},
        {"plugin:autostart|is_enabled", true, false, false},
        {"plugin:updater|check", true, false, false},
        {"plugin:updater|download_and_install", true, false, false},
        {"plugin:updater|download", false, false, false},
        {"plugin:updater|install", false, false, false},
        {"plugin:app|version", true, true, false},
        {"plugin:event|listen", true, true, false},
        {"plugin:event|unlisten", true, true, false},
        {"plugin:log|log", false, false, false},
        {"plugin:window|Minimize", false, false, false},
        // Framework groups the host has no body for are granted to nobody.
        {"plugin:menu|new", false, false, false},
        {"plugin:tray|new", false, false, false},
        {"plugin:path|join", false, false, false},
    };
    // The key goes into each failure message because a single loop checks the whole table. Keys
    // match by exact case: "plugin:window|minimize" is granted to main, "plugin:window|Minimize"
    // to no window.
    for (auto const& c : cases) {
        EXPECT_EQ(access::allowed(c.key, "main"), c.main) << c.key;
        EXPECT_EQ(access::allowed(c.key, "logbrowser"), c.logbrowser) << c.key;
        EXPECT_EQ(access::allowed(c.key, "splash"), c.splash) << c.key;
    }
}

// The rules and the command table describe the same built-in commands: a grant without a body
// would answer "not found", a body without a grant could never run.
TEST(AccessRules, GrantsExactlyTheBuiltInCommandsTheHostAnswers) {
    std::set<std::string> bodies;
    // rfind with position 0 can match only at the very start, so it works as a prefix test.
    for (auto const& command : command_table())
        if (std::string(command.name).rfind("plugin:", 0) == 0) bodies.insert(command.name);
    std::set<std::string> granted;
    for (auto const& key : access::granted_keys()) {
        granted.insert(key);
        EXPECT_TRUE(bodies.count(key)) << key << " is granted but has no body";
    }
    for (auto const& key : bodies) {
        // Splash is left out of this check, so a command reachable from splash alone would fail
        // here.
        bool reachable = access::allowed(key, "main") || access::allowed(key, "logbrowser");
        EXPECT_TRUE(reachable) << key << " has a body that no window may call";
        EXPECT_TRUE(granted.count(key)) << key;
    }
}

TEST(AccessRules, HostCommandsCarryNoRule) {
    for (auto const& command : command_table()) {
        // Prefixed commands are covered by the test above; this one looks only at the names that
        // remain.
        if (std::string(command.name).rfind("plugin:", 0) == 0) continue;
        EXPECT_FALSE(access::allowed(command.name, "main")) << command.name;
    }
}

TEST(AccessRules, RefusalNamesTheKey) {
    EXPECT_EQ(access::refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

}  // namespace
}  // namespace lumetta
