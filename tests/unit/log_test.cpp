/*
 * Checks the log at two levels: the text of a single line, made from a fixed time, and the file on
 * disk, with its level filter, size limit and permissions. The log is state of the whole process,
 * opened by init_file and shut by close_file, so the fixture gives each test a fresh directory and
 * turns standard output back on afterwards. The file tests write through the log calls and then
 * read size, text or mode back from disk.
 */
#include "lib/log.h"
#include "diagnostics/stderr_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lumetta {
namespace {

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; remove_all clears what
        // an earlier process with the same id left behind.
        dir = std::filesystem::temp_directory_path() / ("lumetta-log-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log::set_stdout(false);
    }
    void TearDown() override {
        // The log is closed before its directory goes, so that no open file carries over into the
        // next test.
        log::close_file();
        log::set_stdout(true);
        std::filesystem::remove_all(dir);
    }
    std::uintmax_t size() { return std::filesystem::file_size(dir / "lumetta.log"); }
    std::filesystem::path dir;
};

TEST(LogFormat, LineCarriesUtcDateTimeTargetAndLevel) {
    // 2031-04-02 08:15:09 UTC
    EXPECT_EQ(log::format_line(1932884109, "app_lib", log::Level::Info, "startup: done"),
              "[2031-04-02][08:15:09][app_lib][INFO] startup: done");
    EXPECT_EQ(log::format_line(0, "app_lib::tray", log::Level::Warn, "x"), "[1970-01-01][00:00:00][app_lib::tray][WARN] x");
}

TEST_F(LogFile, DebugIsDroppedAndInfoWritten) {
    log::init_file(dir);
    log::debug("app_lib", "hidden");
    log::info("app_lib", "shown");
    log::close_file();
    std::ifstream in(dir / "lumetta.log");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("[app_lib][INFO] shown\n"), std::string::npos);
}

unsigned mode_of(std::filesystem::path const& path) {
    struct stat st {};
    // A failed stat gives 0, which equals neither 0600 nor 0700, so a missing file fails the
    // checks too.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Both log files are the user's alone, in directories made for the user alone, also when an
// older run left the file readable by others.
TEST_F(LogFile, LogFilesAndTheirDirectoriesArePrivate) {
    struct Case {
        char const* name;
        void (*open)(std::filesystem::path const& logs);
    };
    Case const cases[] = {
        {"lumetta.log", [](std::filesystem::path const& logs) { log::init_file(logs); }},
        {"stderr.log", [](std::filesystem::path const& logs) { ::close(diagnostics::open_stderr_log(logs / "stderr.log", 1)); }},
    };
    for (auto const& c : cases) {
        auto logs = dir / c.name / "data" / "logs";
        c.open(logs);
        EXPECT_EQ(mode_of(logs / c.name), 0600u) << c.name;
        EXPECT_EQ(mode_of(logs), 0700u) << c.name;
        EXPECT_EQ(mode_of(logs.parent_path()), 0700u) << c.name;
        log::close_file();
        ::chmod((logs / c.name).c_str(), 0644);
        c.open(logs);
        EXPECT_EQ(mode_of(logs / c.name), 0600u) << c.name << " left by an older run";
        log::close_file();
    }
}

TEST_F(LogFile, FileAtTheLimitAtStartIsStartedAfresh) {
    {
        std::ofstream out(dir / "lumetta.log");
        out << std::string(1000, 'x');
    }
    log::init_file(dir, 1000);
    // 1000 bytes under a limit of 1000 already count as full.
    EXPECT_EQ(size(), 0u);
    log::info("t", "first line of the new run");
    EXPECT_LT(size(), 100u);
}

TEST_F(LogFile, WritePastTheLimitDeletesAndRestarts) {
    log::init_file(dir, 200);
    std::string message(60, 'a');
    log::info("t", message);  // ~88 bytes
    log::info("t", message);  // ~176 bytes
    auto before = size();
    log::info("t", message);  // would pass 200: the file starts again with just this line
    EXPECT_LT(size(), before);
    // A line is 32 bytes of prefix, 60 of message and a newline, 93 in all: two make 186, a third
    // would make 279, so one line is left, half of before.
    EXPECT_EQ(size(), before / 2);
    // No older file remains beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
}  // namespace lumetta
