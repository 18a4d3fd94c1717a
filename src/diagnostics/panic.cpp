#include "panic.h"

#include "../journal/journal.h"
#include "../journal/journal_line.h"
#include "../journal/utf8.h"
#include "../lib/fatal.h"
#include "../lib/log.h"
#include "panic_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace lumetta::diagnostics {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

std::atomic<bool> g_installed{false};
// Where a report goes besides standard error and the log; read inside signal handlers.
std::atomic<journal::JournalState const*> g_journal{nullptr};
std::terminate_handler g_previous_terminate = nullptr;
struct sigaction g_previous_actions[kSignalCount];

// The first failure is reported; the process ends with it. The reporting thread's own later
// signals (the abort at its end) go straight to the previous handler; other threads wait.
std::atomic<pid_t> g_reporter{0};

enum class Claim { First, Again, Other };

Claim claim_report() {
    pid_t self = ::gettid();
    pid_t none = 0;
    if (g_reporter.compare_exchange_strong(none, self)) return Claim::First;
    return none == self ? Claim::Again : Claim::Other;
}

[[noreturn]] void wait_for_the_end() {
    for (;;) ::pause();
}

void write_fd(int fd, char const* data, std::size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

// Standard error, the log and the journal, as far as they exist yet.
void report(std::string const& description) {
    std::string thread = thread_display_name();
    std::string text = panic_report(thread, description, capture_backtrace());
    std::string line = text + '\n';
    write_fd(STDERR_FILENO, line.data(), line.size());
    log::error(kPanicLogTarget, text);
    if (auto const* journal = g_journal.load())
        journal::record_and_flush(*journal, "error", journal::kPanicEvent, panic_event_data(thread, description, text));
}

[[noreturn]] void on_terminate() {
    auto claim = claim_report();
    if (claim == Claim::Other) wait_for_the_end();
    if (claim == Claim::First) report(describe_exception(std::current_exception()));
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

// Everything below runs inside a signal handler: fixed buffers, system calls, no allocation.
struct SignalText {
    char data[65536];
    std::size_t size = 0;
    void append(char const* text, std::size_t n) {
        if (n > sizeof data - size) n = sizeof data - size;
        std::memcpy(data + size, text, n);
        size += n;
    }
    void append(char const* text) { append(text, std::strlen(text)); }
    void append_number(unsigned long value, int base) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
        append(digits, static_cast<std::size_t>(end - digits));
    }
};

SignalText g_signal_report;
char g_signal_description[128];

char const* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGSYS:
            return "SIGSYS";
    }
    return "signal";
}

void describe_signal(int sig, siginfo_t const* info) {
    SignalText& text = g_signal_report;  // used as scratch, then copied out
    text.size = 0;
    text.append("fatal signal ");
    text.append_number(static_cast<unsigned long>(sig), 10);
    text.append(" (");
    text.append(signal_name(sig));
    text.append(")");
    // Only a fault the processor raised has an address; a signal sent by kill has none.
    bool const fault = info && info->si_code > 0;
    if (fault && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
        text.append(" at address 0x");
        text.append_number(reinterpret_cast<unsigned long>(info->si_addr), 16);
    }
    std::size_t n = text.size < sizeof g_signal_description - 1 ? text.size : sizeof g_signal_description - 1;
    std::memcpy(g_signal_description, text.data, n);
    g_signal_description[n] = '\0';
}

// backtrace_symbols_fd writes to a descriptor only; a pipe turns its output back into text.
void append_signal_backtrace(SignalText& text) {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    ::backtrace_symbols_fd(frames, count, pipe_fds[1]);
    ::close(pipe_fds[1]);
    for (;;) {
        std::size_t room = sizeof text.data - text.size;
        if (room == 0) break;
        ssize_t got = ::read(pipe_fds[0], text.data + text.size, room);
        if (got <= 0) break;
        text.size += static_cast<std::size_t>(got);
    }
    ::close(pipe_fds[0]);
    if (text.size > 0 && text.data[text.size - 1] == '\n') --text.size;
}

void chain_signal(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kFatalSignals[i] == sig) ::sigaction(sig, &g_previous_actions[i], nullptr);
    // Delivered once this handler returns (the signal is blocked until then).
    ::raise(sig);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    auto claim = claim_report();
    if (claim == Claim::Other) wait_for_the_end();
    if (claim == Claim::First) {
        char thread[32];
        thread_display_name(thread, sizeof thread);
        describe_signal(sig, info);
        SignalText& text = g_signal_report;
        text.size = 0;
        text.append("panic on thread '");
        text.append(thread);
        text.append("': ");
        text.append(g_signal_description);
        text.append("\n");
        append_signal_backtrace(text);
        write_fd(STDERR_FILENO, text.data, text.size);
        write_fd(STDERR_FILENO, "\n", 1);
        // The logger takes a lock and allocates, so here only the journal hears of it, directly.
        std::string_view report(text.data, text.size);
        if (auto const* journal = g_journal.load())
            journal::record_crash(*journal, thread, g_signal_description,
                                  journal::utf8_prefix(report, kPanicEventChars));
    }
    chain_signal(sig);
}

alignas(16) char g_alternate_stack[65536];

}  // namespace

void install_panic_hook(journal::JournalState const* journal) {
    if (journal) g_journal.store(journal);
    if (g_installed.exchange(true)) return;
    set_fatal_handler([](std::string const& message, std::source_location where) { fatal(message, where); });
    // The first backtrace loads the unwinder, which must not happen inside a signal handler.
    void* warm[1];
    ::backtrace(warm, 1);

    g_previous_terminate = std::set_terminate(on_terminate);

    // A stack overflow on the main thread still gets its report; the threads the host starts
    // take their own (AlternateSignalStack).
    stack_t stack{};
    stack.ss_sp = g_alternate_stack;
    stack.ss_size = sizeof g_alternate_stack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
}

void fatal(std::string const& message, std::source_location where) {
    auto claim = claim_report();
    if (claim == Claim::Other) wait_for_the_end();
    if (claim == Claim::First) report(describe_fatal(message, where.file_name(), where.line()));
    // The hook that was there before speaks last, as after any other failure.
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

}  // namespace lumetta::diagnostics
