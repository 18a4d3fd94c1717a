/*
 * Covers the close-to-tray setting from its JSON text through its file to the flag in the host
 * state, and the tray icon built on an indicator library. Settings tests point the environment at
 * a temporary directory and compare file, flag and log after each step. Icon tests swap the
 * library for a table of functions that write to one global record, then activate the menu items
 * and look at what the recording app was asked. The log and that record are shared by the whole
 * process, so tests reset or close them.
 */
#include "lib/atomic_file.h"
#include "app/command_table.h"
#include "lib/log.h"
#include "recording_app.h"
#include "tray/settings.h"
#include "tray/tray.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace lumetta::tray {
namespace {

namespace fs = std::filesystem;
using testing_support::RecordingApp;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lumetta-tray-XXXXXX").string();
        // mkdtemp replaces the X characters inside `pattern` itself, which is why the string must
        // be writable.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken away the owner's write permission, without which entries in the
        // directory could not be deleted. The error_code overloads keep the destructor from
        // throwing.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

EnvReader env_of(std::map<std::string, std::string> vars) {
    // The reader owns its map, so it may outlive the caller's. A variable set to "" comes back as
    // an empty string, not as nullopt, which lets tests tell empty from unset.
    return [vars = std::move(vars)](char const* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// Captures the log file for the length of a test.
class LogCapture {
public:
    LogCapture() {
        // The logger is reached through free functions, so two captures alive at the same time
        // would compete for it.
        log::set_stdout(false);
        log::init_file(m_dir.path());
    }
    ~LogCapture() {
        // The destructor body runs before `m_dir` is destroyed, so the file is closed before its
        // directory is deleted.
        log::close_file();
        log::set_stdout(true);
    }
    // Reads the file while the log is still open and so sees just what the logger has written out
    // by then.
    std::string text() const { return read_file(m_dir.path() / "lumetta.log").value(); }

private:
    TempDir m_dir;
};

void write_text(fs::path const& path, std::string const& text) {
    // ASSERT macros need a function returning void. A failure here leaves this helper, but the
    // calling test goes on.
    ASSERT_FALSE(write_file_atomic(path, text).is_error());
}

TEST(TraySettings, FileTextIsExactlyThreeLines) {
    EXPECT_EQ(serialize_settings(true), "{\n  \"closeToTray\": true\n}");
    EXPECT_EQ(serialize_settings(false), "{\n  \"closeToTray\": false\n}");
}

TEST(TraySettings, ReadingAcceptsOnlyTheSettingsObject) {
    struct Case {
        char const* text;
        // nullopt means the text was refused, which differs from false: `{}` is accepted and means
        // off.
        std::optional<bool> expected;
    };
    // Unknown keys are ignored, even with a wrong type or a repeat inside them, but a repeated
    // top-level `closeToTray` is refused, as is text after the object.
    Case const cases[] = {
        {R"({"closeToTray": true})", true},
        {R"({"closeToTray": true, "other": 1})", true},
        {"{\n  \"closeToTray\": false\n}", false},
        {R"({})", false},
        {R"({"other": {"closeToTray": 1, "closeToTray": 2}, "closeToTray": true})", true},
        {R"({"closeToTray": "yes"})", std::nullopt},
        {R"({"closeToTray": null})", std::nullopt},
        {R"({"closeToTray": 1})", std::nullopt},
        {R"({"closeToTray": true, "closeToTray": true})", std::nullopt},
        {R"([true])", std::nullopt},
        {R"(true)", std::nullopt},
        {R"({"closeToTray": true} x)", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (auto const& c : cases) EXPECT_EQ(parse_settings(c.text), c.expected) << c.text;
}

TEST(TraySettings, PathFollowsTheEnvironmentAndIsCreated) {
    TempDir tmp;
    // Neither `a` nor `a/b` exists yet, so both levels have to be made.
    auto own = settings_path(env_of({{"LUMETTA_SETTINGS_DIR", (tmp.path() / "a/b").string()}}));
    ASSERT_FALSE(own.is_error()) << own.error();
    EXPECT_EQ(own.value(), tmp.path() / "a/b/desktop-settings.json");
    EXPECT_TRUE(fs::is_directory(tmp.path() / "a/b"));

    // An empty override counts as unset.
    auto data = settings_path(env_of({{"LUMETTA_SETTINGS_DIR", ""}, {"HOME", tmp.path().string()}}));
    ASSERT_FALSE(data.is_error()) << data.error();
    // Without an override the path is built under `.local/share` in HOME.
    EXPECT_EQ(data.value(), tmp.path() / ".local/share/q-vorn.lumetta/desktop-settings.json");
    EXPECT_TRUE(fs::is_directory(tmp.path() / ".local/share/q-vorn.lumetta"));

    // With neither variable set there is no place to derive a path from, which is an error and not
    // a default.
    EXPECT_TRUE(settings_path(env_of({})).is_error());
}

TEST(TraySettings, LoadReadsTheFileAndFallsBackToOff) {
    TempDir tmp;
    auto env = env_of({{"LUMETTA_SETTINGS_DIR", tmp.path().string()}});
    auto file = tmp.path() / "desktop-settings.json";
    struct Case {
        std::optional<std::string> file_text;  // none: no file
        bool expected;
    };
    Case const cases[] = {
        {R"({"closeToTray": true, "other": 1})", true},
        {R"({"closeToTray": "yes"})", false},
        {"{", false},
        {std::nullopt, false},
        {"{\n  \"closeToTray\": true\n}", true},
    };
    RecordingApp app;
    for (auto const& c : cases) {
        std::error_code ec;
        // Clears the previous row's file; the row without text depends on this. A missing file is
        // no error here.
        fs::remove(file, ec);
        if (c.file_text) write_text(file, *c.file_text);
        HostState state;
        // Starts from the opposite value, so a load that left the flag untouched would fail the
        // row.
        state.tray.close_to_tray = !c.expected;
        // A new capture for each row means the log line found below cannot come from an earlier
        // one.
        LogCapture logs;
        load(app, state.tray, env);
        EXPECT_EQ(state.tray.close_to_tray, c.expected) << c.file_text.value_or("(no file)");
        EXPECT_NE(logs.text().find(std::string("[app_lib::tray][INFO] tray: close-to-tray is ") +
                                   (c.expected ? "on" : "off")),
                  std::string::npos);
    }
    HostState state;
    state.tray.close_to_tray = true;
    // Even without a usable settings path, load has to turn the flag off.
    load(app, state.tray, env_of({}));
    EXPECT_FALSE(state.tray.close_to_tray);
}

TEST(TraySettings, SetWritesTheFileThenTheFlag) {
    TempDir tmp;
    auto env = env_of({{"LUMETTA_SETTINGS_DIR", tmp.path().string()}});
    HostState state;
    LogCapture logs;
    ASSERT_FALSE(set_close_to_tray(state.tray, env, true).is_error());
    EXPECT_TRUE(state.tray.close_to_tray);
    EXPECT_EQ(read_file(tmp.path() / "desktop-settings.json").value(), "{\n  \"closeToTray\": true\n}");
    // The replacement goes through a temporary name beside the file, which must be gone after
    // success.
    EXPECT_FALSE(fs::exists(tmp.path() / "desktop-settings.json.tmp"));
    EXPECT_NE(logs.text().find("[app_lib::tray][INFO] tray: close-to-tray set to on"), std::string::npos);
    // This reads the setting back from the environment's path, independently of the flag in
    // `state`.
    EXPECT_TRUE(read_close_to_tray(env));

    ASSERT_FALSE(set_close_to_tray(state.tray, env, false).is_error());
    EXPECT_FALSE(state.tray.close_to_tray);
    EXPECT_FALSE(read_close_to_tray(env));
}

TEST(TraySettings, AFailedWriteChangesNothing) {
    TempDir tmp;
    auto env = env_of({{"LUMETTA_SETTINGS_DIR", tmp.path().string()}});
    auto file = tmp.path() / "desktop-settings.json";
    HostState state;
    // Puts a valid file with the value off in place, so each failure below has an old text and an
    // old flag to preserve.
    ASSERT_FALSE(set_close_to_tray(state.tray, env, false).is_error());
    std::string const old_text = read_file(file).value();

    // Whichever step of the replace fails, its message is the answer.
    for (char const* step : {"could not write", "could not sync", "could not replace"}) {
        // Takes the place of the real file writer and touches nothing on disk; the error text must
        // come through unchanged.
        FileWriter failing = [step](fs::path const&, std::string_view) -> Result<void> {
            return make_error(std::string(step) + ": No space left on device");
        };
        auto result = set_close_to_tray(state.tray, env, true, failing);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), std::string(step) + ": No space left on device");
        EXPECT_FALSE(state.tray.close_to_tray);
        EXPECT_EQ(read_file(file).value(), old_text);
    }

    // A real failure: the temporary name is taken by a directory.
    fs::create_directory(tmp.path() / "desktop-settings.json.tmp");
    // Uses the default writer again. It cannot open its temporary file because a directory has
    // that name, and the error must name the path.
    auto blocked = set_close_to_tray(state.tray, env, true);
    ASSERT_TRUE(blocked.is_error());
    EXPECT_NE(blocked.error().find("desktop-settings.json.tmp"), std::string::npos);
    EXPECT_FALSE(state.tray.close_to_tray);
    EXPECT_EQ(read_file(file).value(), old_text);

    // The settings directory cannot be made.
    write_text(tmp.path() / "plain-file", "x");
    // A path component is an ordinary file, so creating `sub` beneath it fails before there is
    // anything to write.
    auto no_dir = set_close_to_tray(state.tray,
                                    env_of({{"LUMETTA_SETTINGS_DIR", (tmp.path() / "plain-file/sub").string()}}), true);
    EXPECT_TRUE(no_dir.is_error());
    EXPECT_FALSE(state.tray.close_to_tray);
}

TEST(TraySettings, ReadOnlyDirectoryKeepsTheOldValue) {
    // Root ignores the permission bits, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    TempDir tmp;
    auto env = env_of({{"LUMETTA_SETTINGS_DIR", tmp.path().string()}});
    HostState state;
    // Read and execute still allow the directory to be entered and listed, but no file can be
    // created in it.
    fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto result = set_close_to_tray(state.tray, env, true);
    ASSERT_TRUE(result.is_error());
    EXPECT_NE(result.error().find("Permission denied"), std::string::npos);
    EXPECT_FALSE(state.tray.close_to_tray);
}

TEST(TraySettings, CommandsAnswerFromTheState) {
    TempDir tmp;
    HostState state;
    RecordingApp app;
    TaskPool pool(1);
    // The context gets its own settings directory, so the command does not write to the user's
    // real file.
    CommandContext ctx{state, app, pool, env_of({{"LUMETTA_SETTINGS_DIR", tmp.path().string()}})};
    Json answer;
    // The answer is examined right after dispatch returns, so these commands have to reply before
    // that, not later from the pool.
    ASSERT_TRUE(dispatch_command("set_close_to_tray", {{"enabled", true}}, ctx,
                                 [&](Result<Json> r) { answer = r.is_error() ? Json(r.error()) : r.value(); }));
    EXPECT_TRUE(answer.is_null()) << answer;
    ASSERT_TRUE(
        dispatch_command("get_close_to_tray", Json::object(), ctx, [&](Result<Json> r) { answer = r.value(); }));
    EXPECT_EQ(answer, Json(true));
}

// Tray icon.

struct FakeIndicator {
    int created = 0;
    std::string id, icon, title;
    // -1 shows that no value has been passed yet.
    int category = -1, status = -1;
    GtkMenu* menu = nullptr;
    GtkWidget* secondary = nullptr;
    bool fail = false;
};
// The functions in fake_api capture nothing, so a global is their way to reach the record. It
// keeps its contents between tests.
FakeIndicator g_fake;

IndicatorApi fake_api() {
    IndicatorApi api;
    api.create = [](char const* id, char const* icon, int category) -> void* {
        // A null handle is how creation reports failure; setup_with must then leave the tray
        // unavailable.
        if (g_fake.fail) return nullptr;
        ++g_fake.created;
        g_fake.id = id;
        g_fake.icon = icon;
        g_fake.category = category;
        // The handle only has to be non-null, since the setters below ignore it.
        return &g_fake;
    };
    api.set_status = [](void*, int status) { g_fake.status = status; };
    api.set_menu = [](void*, GtkMenu* menu) { g_fake.menu = menu; };
    api.set_title = [](void*, char const* title) { g_fake.title = title; };
    api.set_secondary_activate_target = [](void*, GtkWidget* item) { g_fake.secondary = item; };
    return api;
}

TEST(Tray, WithoutTheLibraryThereIsNoIconAndClosingQuits) {
    RecordingApp app;
    HostState state;
    LogCapture logs;
    // Passes the loading error in place of a function table, so this part gives the same result
    // whether or not the library is installed.
    setup_with(app, state.tray, make_error("libayatana-appindicator3.so.1: cannot open shared object file"));
    EXPECT_FALSE(state.tray.available.load());
    EXPECT_NE(logs.text().find("[app_lib::tray][WARN] tray: could not create the icon, closing the window will "
                               "quit: libayatana-appindicator3.so.1: cannot open shared object file"),
              std::string::npos);

    // The second half needs the library to be absent, as setup looks for it by itself. Where it
    // can be loaded, the rest is skipped.
    if (void* lib = ::dlopen("libayatana-appindicator3.so.1", RTLD_LAZY)) {
        ::dlclose(lib);
        GTEST_SKIP() << "the indicator library is installed here";
    }
    setup(app, state.tray);
    EXPECT_FALSE(state.tray.available.load());
}

TEST(Tray, MenuItemsBringTheWindowBackOrQuit) {
    struct Case {
        char const* id;
        bool splash;
        std::vector<std::string> calls;
        std::vector<std::optional<int>> exits;
    };
    // While a splash window exists, "open" does nothing, but "quit" still requests exit code 0.
    // Unknown ids are ignored.
    Case const cases[] = {
        {"open", false, {"show main", "focus main"}, {}},
        {"open", true, {}, {}},
        {"quit", false, {}, {0}},
        {"quit", true, {}, {0}},
        {"other", false, {}, {}},
    };
    for (auto const& c : cases) {
        RecordingApp app;
        if (c.splash) app.windows.insert("splash");
        activate_menu_item(app, c.id);
        EXPECT_EQ(app.calls, c.calls) << c.id << " splash " << c.splash;
        EXPECT_EQ(app.exits, c.exits) << c.id;
    }
    RecordingApp no_main;
    // Without a main window there is nothing to show or focus, so no call may be recorded.
    no_main.windows.clear();
    show_main_window(no_main);
    EXPECT_TRUE(no_main.calls.empty());
}

TEST(Tray, IconCarriesTheTwoItemMenu) {
    // gtk_init_check reports a missing display by returning false, where gtk_init would end the
    // process.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    // Clears what an earlier run left in the global record, including the failure switch.
    g_fake = {};
    RecordingApp app;
    HostState state;
    {
        LogCapture logs;
        setup_with(app, state.tray, fake_api());
        EXPECT_NE(logs.text().find("[app_lib::tray][INFO] tray: icon created"), std::string::npos);
    }
    ASSERT_TRUE(state.tray.available.load());
    EXPECT_EQ(g_fake.id, "lumetta");
    EXPECT_EQ(g_fake.title, "Lumetta");
    EXPECT_EQ(g_fake.category, kCategoryApplicationStatus);
    EXPECT_EQ(g_fake.status, kStatusActive);
    ASSERT_NE(g_fake.menu, nullptr);

    // The returned list belongs to the caller, but the widgets in it belong to the menu, so only
    // the list is freed.
    GList* children = gtk_container_get_children(GTK_CONTAINER(g_fake.menu));
    std::vector<GtkWidget*> items;
    for (GList* it = children; it; it = it->next) items.push_back(GTK_WIDGET(it->data));
    g_list_free(children);
    // Must stop the test on a mismatch, because the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Open Lumetta");
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[1])), "Quit Lumetta");
    // The secondary click on the icon is tied to the open item.
    EXPECT_EQ(g_fake.secondary, items[0]);
    for (auto* item : items) EXPECT_TRUE(gtk_widget_get_sensitive(item));

    // Fires the item's handler as a click would; the handler reaches `app`, which therefore has to
    // outlive the menu.
    gtk_menu_item_activate(GTK_MENU_ITEM(items[0]));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"show main", "focus main"}));
    gtk_menu_item_activate(GTK_MENU_ITEM(items[1]));
    EXPECT_EQ(app.exits, (std::vector<std::optional<int>>{0}));

    g_fake.fail = true;
    // A fresh state is needed, since `state` is already marked available from the first setup.
    HostState refused;
    setup_with(app, refused.tray, fake_api());
    EXPECT_FALSE(refused.tray.available.load());
}

}  // namespace
}  // namespace lumetta::tray
