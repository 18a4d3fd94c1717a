/*
 * Kills child processes in different ways and checks what the panic hook leaves behind on standard
 * error, in the log file and in the journal. run_child forks, runs the body with standard error on
 * a pipe and returns the wait status with the captured text; the parent then reads the files the
 * child wrote into a shared scratch directory. The global journal state is set up only in
 * children, and fork gives each its own copy. Inside a child the hook is installed first, then the
 * log or journal is opened. Other tests check the report's pieces and the standard-error log.
 */
#include "diagnostics/panic.h"
#include "../support/scratch_dir.h"
#include "diagnostics/panic_report.h"
#include "diagnostics/stderr_log.h"
#include "diagnostics/thread_name.h"
#include "journal/journal.h"
#include "journal/journal_files.h"
#include "lib/fatal.h"
#include "lib/log.h"
#include "lib/task_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lumetta::diagnostics {
namespace {

// The host state's journal of a test's child process.
journal::JournalState journal_state;

namespace fs = std::filesystem;

using TempDir = testing::ScratchDir;

// A file that cannot be opened gives an empty string, so the checks on its contents fail rather
// than this helper.
std::string read_text(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Child {
    // The raw value from waitpid, to be taken apart with the WIF macros; 0 means a normal exit
    // with code 0.
    int status = 0;
    std::string err;  // what the child wrote to standard error
};

// Runs `body` in a forked child whose standard error is a pipe read here.
Child run_child(std::function<void()> const& body) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // Keeps the child's log lines out of the test program's own output.
        log::set_stdout(false);
        // A body that returns is followed by _exit, not exit: the child holds copies of the
        // parent's exit handlers and unflushed output, which would otherwise run or print a second
        // time.
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    Child child;
    char buffer[4096];
    // read reports the end only once no write end is open, which is why the parent closed its own
    // copy above. The pipe is emptied before waitpid because a child with more to say than the
    // pipe holds would block in write and never end.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) child.err.append(buffer, got);
    ::close(fds[0]);
    ::waitpid(pid, &child.status, 0);
    return child;
}

std::vector<Json> journal_lines(fs::path const& dir) {
    std::vector<Json> lines;
    // Goes through the sessions in the directory and puts their lines into one list, one JSON
    // value for each line.
    for (auto const& entry : journal::list_sessions(dir)) {
        std::istringstream in(read_text(entry.path));
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    }
    return lines;
}

Json panic_event(fs::path const& dir) {
    for (auto const& line : journal_lines(dir))
        if (line["ev"] == "host.panic") return line;
    // Becomes a JSON null, so callers check is_object() before they look into the event.
    return nullptr;
}

std::size_t count_of(std::string const& text, std::string const& part) {
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// ---- report pieces ----

TEST(PanicReport, Format) {
    EXPECT_EQ(panic_report("journal-heartbeat", "boom (at src/x.cpp:3)", "  #0 f\n  #1 g"),
              "panic on thread 'journal-heartbeat': boom (at src/x.cpp:3)\n  #0 f\n  #1 g");
    // The path is cut to start at src/, which keeps the build directory out of reports; the path
    // without src/ below stays whole.
    EXPECT_EQ(describe_fatal("Failed to setup app: main window was not created", "/work/main/src/lib/startup.cpp", 183),
              "Failed to setup app: main window was not created (at src/lib/startup.cpp:183)");
    EXPECT_EQ(describe_fatal("x", "other/place.cpp", 7), "x (at other/place.cpp:7)");
}

TEST(PanicReport, EventDataCutsTheReportByCharacters) {
    std::string report;
    // 5,000 characters of two bytes each make 10,000 bytes. A limit counted in bytes would leave a
    // different size here, and could split a character and spoil the JSON text.
    for (int i = 0; i < 5000; ++i) report += "\xC3\xA9";
    auto data = panic_event_data("main", "desc", report);
    EXPECT_EQ(data["backtrace"].get<std::string>().size(), 8000u);  // 4,000 two-byte characters
    EXPECT_EQ(data["info"], "desc");
    EXPECT_EQ(data["thread"], "main");
    EXPECT_EQ(panic_event_data("t", "d", "short")["backtrace"], "short");
}

TEST(PanicReport, DescribesExceptions) {
    EXPECT_EQ(describe_exception(std::make_exception_ptr(std::runtime_error("boom"))),
              "uncaught exception of type std::runtime_error: boom");
    // An int has no what(), so the text ends after the type.
    EXPECT_EQ(describe_exception(std::make_exception_ptr(42)), "uncaught exception of type int");
    // A null pointer stands for std::terminate being called with nothing thrown.
    EXPECT_EQ(describe_exception(nullptr), "std::terminate called without an active exception");
}

TEST(PanicReport, ThreadNames) {
    EXPECT_EQ(thread_display_name(), "main");
    // Covers three sources of a name. The kernel keeps 15 characters and "journal-heartbeat" has
    // 17, so the full name must be held elsewhere. A name set through pthread alone is still
    // found. A new Linux thread inherits its creator's kernel name, so a thread without a name of
    // its own must not show the inherited one.
    std::string unnamed, named, by_library;
    std::thread([&] { unnamed = thread_display_name(); }).join();
    std::thread([&] {
        set_thread_name("journal-heartbeat");  // longer than the kernel keeps
        named = thread_display_name();
    }).join();
    std::thread([&] {
        ::pthread_setname_np(::pthread_self(), "gdbus");
        by_library = thread_display_name();
    }).join();
    EXPECT_EQ(unnamed, "<unnamed>");
    EXPECT_EQ(named, "journal-heartbeat");
    EXPECT_EQ(by_library, "gdbus");
}

TEST(PanicReport, BacktraceHasFrames) {
    auto trace = capture_backtrace();
    EXPECT_TRUE(trace.starts_with("  #0 ")) << trace;
    EXPECT_NE(trace.find("\n  #1 "), std::string::npos) << trace;
}

// ---- the hook in a dying process ----

TEST(PanicHook, UncaughtExceptionReachesStderrLogAndJournal) {
    TempDir dir;
    auto child = run_child([&] {
        install_panic_hook(&journal_state);
        log::init_file(dir.path() / "logs");
        // Exit code 3 marks a failed setup. It is a normal exit, so the check for death by signal
        // then fails instead of blaming the hook.
        if (journal::init(journal_state, dir.path() / "journal", "4.12.0").is_error()) ::_exit(3);
        // An exception that leaves a thread's function calls std::terminate on that thread, so the
        // report must carry this thread's name and not "main". The join never returns.
        std::thread([] {
            set_thread_name("journal-heartbeat");
            throw std::runtime_error("boom");
        }).join();
    });
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT) << child.status << child.err;

    std::string const head =
        "panic on thread 'journal-heartbeat': uncaught exception of type std::runtime_error: boom\n";
    auto at = child.err.find(head);
    ASSERT_NE(at, std::string::npos) << child.err;
    // The previous handler's own message follows the report.
    EXPECT_GT(child.err.find("terminate called after throwing an instance of 'std::runtime_error'"), at);
    // The abort that ends std::terminate raises SIGABRT, which must not produce a second report.
    EXPECT_EQ(count_of(child.err, "panic on thread"), 1u);

    EXPECT_NE(read_text(dir.path() / "logs" / "lumetta.log").find("[app_lib::diagnostics][ERROR] " + head),
              std::string::npos);

    auto event = panic_event(dir.path() / "journal");
    ASSERT_TRUE(event.is_object());
    EXPECT_EQ(event["lvl"], "error");
    EXPECT_EQ(event["src"], "host");
    EXPECT_EQ(event["n"], 1);
    EXPECT_EQ(event["d"]["thread"], "journal-heartbeat");
    EXPECT_EQ(event["d"]["info"], "uncaught exception of type std::runtime_error: boom");
    // The event's backtrace field holds the whole report, heading included, not just the frames.
    EXPECT_TRUE(event["d"]["backtrace"].get<std::string>().starts_with(head));
}

TEST(PanicHook, UnnamedThread) {
    auto child = run_child([] {
        install_panic_hook();
        // Neither the thread nor the thrown int offers more detail, so both fallback texts appear
        // in one report. The hook is installed without a journal here.
        std::thread([] { throw 7; }).join();
    });
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT);
    EXPECT_NE(child.err.find("panic on thread '<unnamed>': uncaught exception of type int\n"), std::string::npos)
        << child.err;
}

TEST(PanicHook, FatalSignalIsReportedThenKillsAsBefore) {
    TempDir dir;
    // A page that cannot be written: a real fault at a known address.
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    std::ostringstream address;
    address << page;
    auto child = run_child([&] {
        install_panic_hook(&journal_state);
        if (journal::init(journal_state, dir.path(), "4.12.0").is_error()) ::_exit(3);
        *static_cast<int volatile*>(page) = 1;
    });
    ::munmap(page, 4096);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own handler was there first; it ends the process its way.
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) != 0) << child.status;
#else
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGSEGV) << child.status << child.err;
#endif
    std::string const description = "fatal signal 11 (SIGSEGV) at address " + address.str();
    std::string const head = "panic on thread 'main': " + description + "\n";
    // The report has to be the first thing on standard error, so nothing may print ahead of it.
    ASSERT_TRUE(child.err.starts_with(head)) << child.err;
    EXPECT_NE(child.err.find("lumetta_tests"), std::string::npos) << child.err;  // a frame of the backtrace

    auto event = panic_event(dir.path());
    ASSERT_TRUE(event.is_object());
    EXPECT_EQ(event["lvl"], "error");
    EXPECT_EQ(event["d"]["thread"], "main");
    EXPECT_EQ(event["d"]["info"], description);
    EXPECT_TRUE(event["d"]["backtrace"].get<std::string>().starts_with(head));
}

TEST(PanicHook, FatalReportsOnceAndAborts) {
    TempDir dir;
    auto child = run_child([&] {
        install_panic_hook(&journal_state);
        if (journal::init(journal_state, dir.path(), "4.12.0").is_error()) ::_exit(3);
        fatal("Failed to setup app: main window was not created");
    });
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT) << child.status << child.err;
    // The check stops at "(at " because the file and line that follow move with edits to this
    // test.
    EXPECT_TRUE(child.err.starts_with("panic on thread 'main': Failed to setup app: main window was not created (at "))
        << child.err;
    EXPECT_EQ(count_of(child.err, "panic on thread"), 1u);  // the abort that follows is not a second report
    // The previous hook runs after the report.
    EXPECT_GT(child.err.find("terminate called without an active exception"), child.err.find("panic on thread"))
        << child.err;
    auto event = panic_event(dir.path());
    ASSERT_TRUE(event.is_object());
    EXPECT_TRUE(event["d"]["info"].get<std::string>().starts_with("Failed to setup app: main window was not created"));
}

// The ground cannot include the panic path; its own `fatal` reaches it once the hook is installed.
TEST(PanicHook, TheGroundsFatalTakesThePanicPath) {
    TempDir dir;
    auto child = run_child([&] {
        install_panic_hook(&journal_state);
        if (journal::init(journal_state, dir.path(), "4.12.0").is_error()) ::_exit(3);
        // The qualified name picks the function in lumetta; a plain fatal here is looked up in
        // lumetta::diagnostics first.
        lumetta::fatal("signature operation failed");
    });
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT) << child.status << child.err;
    EXPECT_TRUE(child.err.starts_with("panic on thread 'main': signature operation failed (at ")) << child.err;
    auto event = panic_event(dir.path());
    ASSERT_TRUE(event.is_object());
    EXPECT_TRUE(event["d"]["info"].get<std::string>().starts_with("signature operation failed"));
}

TEST(PanicHook, WithoutJournalStillReportsToStderr) {
    auto child = run_child([] {
        // With no journal given and no log file opened, standard error is the one place left for
        // the report to be checked.
        install_panic_hook();
        fatal("unable to create thread with 8MiB stack: Resource temporarily unavailable");
    });
    EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGABRT);
    EXPECT_NE(child.err.find("panic on thread 'main': unable to create thread with 8MiB stack"), std::string::npos);
}

// Runs until the stack is gone; the frame is kept big and live so the compiler can neither
// fold the recursion into a loop nor drop it.
bool volatile g_deeper = true;

[[gnu::noinline]] int overflow_stack(int depth) {
    char volatile frame[1024];
    frame[0] = static_cast<char>(depth);
    // The volatile read hides from the compiler that this exit is never taken.
    if (!g_deeper) return frame[0];
    // Adding frame[0] after the call returns means that the call is not the last step, so it
    // cannot become a jump. With at least 1 KiB a frame, an 8 MiB stack is gone after at most
    // 8,192 calls.
    return overflow_stack(depth + 1) + frame[0];
}

TEST(PanicHook, StackOverflowIsReportedOnEveryKindOfThread) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reports stack overflows itself";
#endif
    // A handler cannot run on a stack that is already full, so each thread needs a separate signal
    // stack of its own. The cases cover three ways a thread gets set up: the main thread, a pool
    // worker and a thread that calls begin_thread.
    struct Case {
        char const* thread;
        std::function<void()> overflow;
    };
    Case const cases[] = {
        {"main", [] { overflow_stack(0); }},
        {"task-pool",
         [] {
             TaskPool pool(1);
             // The overflow happens on the worker; the pause that follows keeps the main thread in
             // place until the signal ends the process.
             pool.post([] { overflow_stack(0); });
             ::pause();
         }},
        {"journal-writer",
         [] {
             std::thread([] {
                 // The result is held in a variable so that it lives through the overflow; as a
                 // discarded temporary it would be destroyed before the next line.
                 auto stack = begin_thread("journal-writer");
                 overflow_stack(0);
             }).join();
         }},
    };
    for (auto const& c : cases) {
        TempDir dir;
        auto child = run_child([&] {
            install_panic_hook(&journal_state);
            if (journal::init(journal_state, dir.path(), "4.12.0").is_error()) ::_exit(3);
            c.overflow();
        });
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGSEGV) << c.thread << child.err;
        // The address is left open, because where the stack runs out differs from run to run.
        std::string const head = std::string("panic on thread '") + c.thread + "': fatal signal 11 (SIGSEGV) at address";
        EXPECT_TRUE(child.err.starts_with(head)) << c.thread << ": " << child.err.substr(0, 300);
        EXPECT_GE(count_of(child.err, "\n"), 32u) << c.thread;  // frames of the overflowed stack
        auto event = panic_event(dir.path());
        ASSERT_TRUE(event.is_object()) << c.thread;
        EXPECT_EQ(event["d"]["thread"], c.thread);
    }
}

// ---- standard-error log ----

TEST(StderrLog, ResetPastTheLimitAndBanner) {
    TempDir dir;
    struct Case {
        std::size_t existing;
        bool kept;
    };
    // The limit is 1,000,000 bytes and that size itself is still kept; one byte more empties the
    // file.
    Case const cases[] = {{1'000'001, false}, {1'000'000, true}, {0, true}};
    for (auto const& c : cases) {
        auto file = dir.path() / "logs" / "stderr.log";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(c.existing, 'o');
        int fd = open_stderr_log(file, 42);
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::string const banner = "\n--- Lumetta starting (pid 42) ---\n";
        auto text = read_text(file);
        // The banner is 35 bytes for pid 42, so the three cases end at 35, 1,000,035 and 35 bytes.
        EXPECT_EQ(text.size(), (c.kept ? c.existing : 0) + banner.size()) << c.existing;
        EXPECT_TRUE(text.ends_with(banner));
    }
    EXPECT_GE(open_stderr_log(dir.path() / "a" / "b" / "stderr.log", 1), 0);  // parents are made
    // stderr.log is a regular file by now, so no directory can be made below it and the call gives
    // -1.
    EXPECT_EQ(open_stderr_log(dir.path() / "logs" / "stderr.log" / "x" / "y", 1), -1);
}

TEST(StderrLog, RedirectsWhenNotATerminal) {
    TempDir dir;
    auto child = run_child([&] {
        // Standard error is the pipe here, not a terminal, so it is redirected. The empty
        // XDG_DATA_HOME counts as unset and the path falls back to .local/share under HOME.
        redirect_stderr_to_file(testing::env_of({{"HOME", dir.path().string()}, {"XDG_DATA_HOME", ""}}));
        // stderr is unbuffered, so the text reaches the file although the child leaves through
        // _exit.
        std::fputs("a library warning\n", stderr);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.err, "");
    auto text = read_text(dir.path() / ".local" / "share" / "q-vorn.lumetta" / "logs" / "stderr.log");
    EXPECT_TRUE(text.starts_with("\n--- Lumetta starting (pid ")) << text;
    EXPECT_TRUE(text.ends_with(") ---\na library warning\n")) << text;
}

TEST(StderrLog, LeavesATerminalAlone) {
    TempDir dir;
    // A pseudo-terminal gives the child a real terminal even where the tests run without one.
    // O_NOCTTY keeps it from becoming the controlling terminal of the process.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Copied at once, since ptsname returns a buffer that a later call may overwrite.
    std::string terminal = ::ptsname(master);
    auto child = run_child([&] {
        int tty = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        if (tty < 0) ::_exit(3);
        ::dup2(tty, STDERR_FILENO);
        redirect_stderr_to_file(testing::env_of({{"XDG_DATA_HOME", dir.path().string()}}));
    });
    ::close(master);
    EXPECT_EQ(child.status, 0);
    // The data directory was not even created, so the terminal check comes before work on the file
    // system.
    EXPECT_FALSE(fs::exists(dir.path() / "q-vorn.lumetta"));
}

}  // namespace
}  // namespace lumetta::diagnostics
