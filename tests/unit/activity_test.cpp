/*
 * Checks how the `want` argument of detect_activity is decoded, first by calling the function
 * directly and then through the command dispatcher. The direct tests feed JSON texts and compare
 * either the exact error or an empty array. The dispatcher test adds the case the function itself
 * cannot see, a call whose arguments lack the `want` key.
 */
#include "activity/activity.h"
#include "app/command_table.h"
#include "recording_app.h"

#include <gtest/gtest.h>

#include <future>

namespace lumetta {
namespace {

class DetectActivity : public ::testing::Test {
protected:
    // Passes the value straight to the function, so errors seen here come from decoding `want` and
    // not from the dispatcher.
    Result<Json> call(Json const& want) { return activity::detect_activity(want); }

    HostState state;
    testing_support::RecordingApp app;
    TaskPool pool{1};
    // Members are initialised in declaration order, so the context has to stay below the state,
    // app and pool it is built from.
    CommandContext ctx{state, app, pool, process_env()};
};

TEST_F(DetectActivity, DecodesStrictlyAndFindsNothing) {
    std::string const prefix = "invalid args `want` for command `detect_activity`: ";
    struct Case {
        char const* want;
        char const* error;  // null: the answer is []
    };
    // Both structs may come as an object or as a positional array, so {"exe": "e", "label": "L"}
    // and ["e", "L"] are both pinned apps. The two differ in strictness: unknown object keys are
    // ignored, while an array with surplus elements is an error. Missing outer fields are fine,
    // but a pinned app needs both of its own.
    Case const cases[] = {
        {R"({})", nullptr},
        {R"({"games": true, "apps": [{"exe": "code.exe", "label": "Visual Studio Code"}]})", nullptr},
        {R"({"games": false, "music": true, "musicTrack": true, "apps": [], "other": 5})", nullptr},
        {R"({"apps": [["code.exe", "Code"], {"label": "L", "exe": "e", "icon": 1}]})", nullptr},
        {R"([])", nullptr},
        {R"([true, false, true, [["a.exe", "A"]]])", nullptr},
        {R"({"apps": [{"exe": "code.exe"}]})", "missing field `label`"},
        {R"({"apps": [{"label": "Code"}]})", "missing field `exe`"},
        {R"({"apps": [{"exe": 5, "label": "Code"}]})", "invalid type: integer `5`, expected a string"},
        {R"({"games": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
        {R"({"music": null})", "invalid type: null, expected a boolean"},
        {R"({"musicTrack": 1.5})", "invalid type: floating point `1.5`, expected a boolean"},
        {R"({"apps": {}})", "invalid type: map, expected a sequence"},
        {R"({"apps": ["code.exe"]})", R"(invalid type: string "code.exe", expected struct PinnedApp)"},
        {R"({"apps": [["code.exe"]]})", "invalid length 1, expected struct PinnedApp with 2 elements"},
        {R"({"apps": [["a", "b", "c"]]})", "invalid length 3, expected fewer elements in array"},
        {R"([true, true, true, [], false])", "invalid length 5, expected fewer elements in array"},
        {R"(["yes"])", R"(invalid type: string "yes", expected a boolean)"},
        {R"(null)", "invalid type: null, expected struct Want"},
        {R"("games")", R"(invalid type: string "games", expected struct Want)"},
        {R"(7)", "invalid type: integer `7`, expected struct Want"},
    };
    for (auto const& c : cases) {
        auto result = call(Json::parse(c.want));
        // The error text is compared whole, so the wording after the common prefix is part of what
        // callers can rely on.
        if (c.error) {
            ASSERT_TRUE(result.is_error()) << c.want;
            EXPECT_EQ(result.error(), prefix + c.error) << c.want;
        } else {
            ASSERT_FALSE(result.is_error()) << c.want << ": " << result.error();
            EXPECT_EQ(result.value(), Json::array()) << c.want;
        }
    }
}

TEST_F(DetectActivity, BridgeNeedsTheWantArgument) {
    auto answer = [&](Json const& args) {
        // The callback writes to a local promise by reference. Blocking on the future keeps that
        // promise alive until the reply is in, whichever thread delivers it. A second reply would
        // make set_value throw.
        std::promise<Result<Json>> reply;
        auto future = reply.get_future();
        EXPECT_TRUE(dispatch_command("detect_activity", args, ctx, [&](Result<Json> r) { reply.set_value(r); }));
        return future.get();
    };
    auto missing = answer(Json::object());
    ASSERT_TRUE(missing.is_error());
    // The argument and command are named twice: once by the common prefix and once by the message
    // for a missing key.
    EXPECT_EQ(missing.error(),
              "invalid args `want` for command `detect_activity`: command detect_activity missing required key want");
    auto found = answer({{"want", Json::object()}});
    ASSERT_FALSE(found.is_error());
    EXPECT_EQ(found.value(), Json::array());
}

}  // namespace
}  // namespace lumetta
