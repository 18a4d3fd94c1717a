/*
 * Checks how the data, journal and settings directories are derived from environment variables.
 * The functions take a reader instead of calling getenv, so each case supplies its own small
 * environment and the real one plays no part. Results are compared as paths only; the directories
 * need not exist.
 */
#include "lib/paths.h"

#include <gtest/gtest.h>

#include <map>

namespace lumetta {
namespace {

// The returned reader owns its copy of the map. A missing name gives nullopt while a name set to
// "" gives an empty string, a difference the empty-override case depends on.
EnvReader fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](char const* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Paths, DirectoriesFollowTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string data, journal, settings;
    };
    // The journal override may be relative and is taken as given, unlike XDG_DATA_HOME.
    Case const cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/q-vorn.lumetta",
         "/home/u/.local/share/q-vorn.lumetta/logs/journal", "/home/u/.local/share/q-vorn.lumetta"},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x"}}, "/x/q-vorn.lumetta", "/x/q-vorn.lumetta/logs/journal",
         "/x/q-vorn.lumetta"},
        // An empty journal override counts as unset.
        {{{"HOME", "/h"}, {"LUMETTA_JOURNAL_DIR", ""}}, "/h/.local/share/q-vorn.lumetta",
         "/h/.local/share/q-vorn.lumetta/logs/journal", "/h/.local/share/q-vorn.lumetta"},
        {{{"HOME", "/h"}, {"LUMETTA_JOURNAL_DIR", "rel/j"}, {"LUMETTA_SETTINGS_DIR", "/s"}},
         "/h/.local/share/q-vorn.lumetta", "rel/j", "/s"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}}, "/h/.local/share/q-vorn.lumetta",
         "/h/.local/share/q-vorn.lumetta/logs/journal", "/h/.local/share/q-vorn.lumetta"},
    };
    for (auto const& c : cases) {
        auto env = fake_env(c.env);
        EXPECT_EQ(data_dir(env).value(), c.data);
        EXPECT_EQ(journal_dir(env).value(), c.journal);
        EXPECT_EQ(settings_dir(env).value(), c.settings);
    }
}

TEST(Paths, NoHomeIsAnError) {
    auto env = fake_env({});
    EXPECT_TRUE(data_dir(env).is_error());
    EXPECT_TRUE(journal_dir(env).is_error());
    // The override replaces the whole path, so it works without HOME.
    EXPECT_EQ(journal_dir(fake_env({{"LUMETTA_JOURNAL_DIR", "/j"}})).value(), "/j");
}

}  // namespace
}  // namespace lumetta
