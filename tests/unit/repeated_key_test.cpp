/*
 * Feeds JSON text to the search for a key given twice in one object, then checks the message built
 * from its result for a command's arguments.
 */
#include "lib/repeated_key.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

TEST(RepeatedKey, FindsTheFirstRepeatAndWhereItIs) {
    struct Case {
        char const* text;
        // Names the keys leading down to the object with the repeat. Array positions are left out:
        // a repeat in the second event gives `args`, `events`.
        std::optional<std::vector<std::string>> path;  // none: no repeated key
        char const* key;
    };
    Case const cases[] = {
        {R"({"ev":"a","ev":"b"})", std::vector<std::string>{}, "ev"},
        {R"({"ev":"a","\u0065v":"b"})", std::vector<std::string>{}, "ev"},
        {R"({"token":"t","cmd":"journal_append","args":{"events":[{"ev":"x"},{"ev":"a","d":1,"ev":"b"}]}})",
         std::vector<std::string>{"args", "events"}, "ev"},
        {R"({"args":{"account":"a","account":"b"}})", std::vector<std::string>{"args"}, "account"},
        {R"({"a":{"x":1},"b":{"x":1},"c":[{"x":1},{"x":2}]})", std::nullopt, ""},
        {R"({"ev":"a","Ev":"b","ev ":"c"})", std::nullopt, ""},
        {R"([{"d":{"d":{"d":1}}}])", std::nullopt, ""},
        {R"({"ev":"a","ev":)", std::nullopt, ""},  // not JSON at all: nothing to report
        {"", std::nullopt, ""},
    };
    for (auto const& c : cases) {
        auto found = find_repeated_key(c.text);
        // Stops here on a mismatch, so `*c.path` below is never read when empty.
        ASSERT_EQ(found.has_value(), c.path.has_value()) << c.text;
        if (!found) continue;
        EXPECT_EQ(found->path, *c.path) << c.text;
        EXPECT_EQ(found->key, c.key) << c.text;
    }
}

TEST(RepeatedKey, ArgumentErrorOfACall) {
    EXPECT_EQ(repeated_argument_error(R"({"cmd":"journal_append","args":{"events":[{"ev":"a","ev":"b"}]}})",
                                      "journal_append"),
              "invalid args `events` for command `journal_append`: the key `ev` is given twice");
    // With the repeat directly in `args`, the repeated key is itself the argument named.
    EXPECT_EQ(repeated_argument_error(R"({"args":{"account":"a","account":"b"}})", "keychain_get"),
              "invalid args `account` for command `keychain_get`: the key `account` is given twice");
    EXPECT_EQ(repeated_argument_error(R"({"args":{"events":[{"ev":"a"},{"ev":"b"}]}})", "journal_append"), std::nullopt);
    // Outside the arguments the host refuses the call in its own way.
    EXPECT_EQ(repeated_argument_error(R"({"cmd":"a","cmd":"b","args":{}})", "a"), std::nullopt);
}

}  // namespace
}  // namespace lumetta
