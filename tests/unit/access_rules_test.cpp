#include "access_rules.h"

#include <gtest/gtest.h>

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
    };
    for (auto const& c : cases) {
        EXPECT_EQ(access::allowed(c.key, "main"), c.main) << c.key;
        EXPECT_EQ(access::allowed(c.key, "logbrowser"), c.logbrowser) << c.key;
        EXPECT_EQ(access::allowed(c.key, "splash"), c.splash) << c.key;
    }
}

TEST(AccessRules, TableHoldsEveryGrantedKeyOnce) { EXPECT_EQ(access::granted_count(), 99u); }

TEST(AccessRules, RefusalNamesTheKey) {
    EXPECT_EQ(access::refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

}  // namespace
}  // namespace lumetta
