/*
 * Drives commands through the dispatcher against a fake application and checks names, argument
 * errors, simple answers and the number of replies. The harness turns the callback interface into
 * a blocking call: it dispatches, waits until an answer is stored, then waits a little longer to
 * catch a surplus one. An empty result therefore means that the name was not handled or that no
 * answer came in time.
 */
#include "app/command_table.h"

#include "../support/fake_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace lumetta {
namespace {

struct Harness {
    HostState state;
    testing::FakeApp app;
    TaskPool pool{2};
    // The environment lookup finds nothing for any name, so results do not depend on the machine
    // running the tests. The context is declared last because it is built from the members above
    // it.
    CommandContext ctx{state, app, pool, [](char const*) -> std::optional<std::string> { return std::nullopt; }};

    // Dispatches and waits for the one answer; counts every answer that arrives.
    std::optional<Result<Json>> call(std::string const& name, Json const& args, int* answers = nullptr) {
        std::mutex m;
        std::condition_variable cv;
        std::optional<Result<Json>> answer;
        auto count = std::make_shared<std::atomic<int>>(0);
        // The callback may run on this thread or on a pool thread, so the answer is stored under
        // the mutex that the waiting side also holds.
        bool handled = dispatch_command(name, args, ctx, [&, count](Result<Json> r) {
            std::lock_guard lock(m);
            ++*count;
            answer.emplace(std::move(r));
            cv.notify_all();
        });
        // An unhandled name returns at once instead of waiting for the timeout.
        if (!handled) return std::nullopt;
        std::unique_lock lock(m);
        // The predicate is checked before sleeping, so an answer given during dispatch is not
        // missed. The timeout turns a command that never replies into a failed test instead of a
        // hang.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return answer.has_value(); });
        // The callback takes the same mutex. Holding it through the sleep would block a second
        // answer and keep it out of the count.
        lock.unlock();
        // A second answer would arrive right after the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (answers) *answers = count->load();
        return answer;
    }
};

TEST(Dispatch, UnknownNamesAreNotHandled) {
    Harness h;
    // Names match exactly: wrong case, a trailing or leading space and the empty name are all
    // unknown.
    for (char const* name : {"nope", "Keychain_get", "keychain_get ", " tray_available", ""})
        EXPECT_FALSE(h.call(name, Json::object()).has_value()) << name;
}

TEST(Dispatch, DecodingErrors) {
    Harness h;
    struct Case {
        char const* name;
        Json args;
        char const* error;
    };
    // Missing keys and wrong types have different wordings, and a null counts as a wrong type, not
    // as a missing key. Strings are not converted, so "true" is no boolean. In the encrypt_dm case
    // plaintext also has the wrong type, yet only the missing recipient key is reported.
    Case const cases[] = {
        {"keychain_get", Json::object(),
         "invalid args `account` for command `keychain_get`: command keychain_get missing required key account"},
        {"keychain_get", {{"account", nullptr}},
         "invalid args `account` for command `keychain_get`: invalid type: null, expected a string"},
        {"keychain_get", {{"account", 5}},
         "invalid args `account` for command `keychain_get`: invalid type: integer `5`, expected a string"},
        {"keychain_set", {{"account", "identity"}},
         "invalid args `password` for command `keychain_set`: command keychain_set missing required key password"},
        // The first failing key in table order ends the call.
        {"encrypt_dm", {{"plaintext", 1}},
         "invalid args `recipientPublicKeyB64` for command `encrypt_dm`: command encrypt_dm missing required key "
         "recipientPublicKeyB64"},
        {"set_close_to_tray", {{"enabled", "true"}},
         "invalid args `enabled` for command `set_close_to_tray`: invalid type: string \"true\", expected a boolean"},
        {"identity_wipe", Json::object(),
         "invalid args `account` for command `identity_wipe`: command identity_wipe missing required key account"},
        {"local_db_query", {{"identityPublicKey", "k"}, {"sql", "select 1"}},
         "invalid args `paramsJson` for command `local_db_query`: command local_db_query missing required key "
         "paramsJson"},
        {"journal_append", Json::object(),
         "invalid args `events` for command `journal_append`: command journal_append missing required key events"},
        {"detect_activity", Json::object(),
         "invalid args `want` for command `detect_activity`: command detect_activity missing required key want"},
    };
    for (auto const& c : cases) {
        auto answer = h.call(c.name, c.args);
        // Decoding errors still count as handled: the caller gets an error answer, unlike for an
        // unknown name.
        ASSERT_TRUE(answer.has_value()) << c.name;
        ASSERT_TRUE(answer->is_error()) << c.name;
        EXPECT_EQ(answer->error(), c.error);
    }
}

TEST(Dispatch, AnsweredByTheDispatcher) {
    Harness h;
    EXPECT_EQ(h.call("system_idle_ms", Json::object())->value(), Json(nullptr));
    EXPECT_EQ(h.call("system_idle_ms", {{"anything", 1}})->value(), Json(nullptr));
    EXPECT_EQ(h.call("get_close_to_tray", Json::object())->value(), Json(false));
    EXPECT_EQ(h.call("tray_available", Json::object())->value(), Json(false));
    {
        // The lock lives in its own block so that it is released before the next dispatch and no
        // command runs while the test holds it.
        std::lock_guard lock(h.state.tray.mutex);
        h.state.tray.close_to_tray = true;
    }
    h.state.tray.available = true;
    // Extra keys are ignored.
    EXPECT_EQ(h.call("get_close_to_tray", {{"extra", "x"}})->value(), Json(true));
    EXPECT_EQ(h.call("tray_available", Json::object())->value(), Json(true));
}

TEST(Dispatch, AsyncCommandsAnswerExactlyOnce) {
    Harness h;
    for (char const* name : {"check_for_update", "install_update", "open_log_browser", "detect_activity"}) {
        int answers = 0;
        // detect_activity gets its required argument so that it passes decoding and reaches its
        // body.
        Json args = std::string(name) == "detect_activity" ? Json{{"want", Json::object()}} : Json::object();
        auto answer = h.call(name, args, &answers);
        ASSERT_TRUE(answer.has_value()) << name;
        // Only the number of replies matters here, so an error answer is as good as a value.
        EXPECT_EQ(answers, 1) << name;
    }
}

}  // namespace
}  // namespace lumetta
