/*
 * Turns a failure into text: it names the thread, words the exception or message, walks the stack,
 * and joins these into a report. That report is then the input of panic_event_data, which shortens
 * it for the journal. The buffer form of thread_display_name works in fixed arrays, while the
 * functions that return std::string or Json may allocate and so don't belong in a signal handler.
 */
#include "panic_report.h"

#include "../journal/utf8.h"
#include "thread_name.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

extern char* program_invocation_short_name;

namespace lumetta::diagnostics {

void thread_display_name(char* out, std::size_t size) {
    auto put = [&](char const* text) {
        std::size_t n = std::strlen(text);
        if (n >= size) n = size - 1;
        std::memcpy(out, text, n);
        out[n] = '\0';
    };
    if (char const* own = own_thread_name()) return put(own);
    // Tested before the kernel's name, because the main thread normally carries the program's name
    // there and would come out as "<unnamed>".
    if (::gettid() == ::getpid()) return put("main");
    char name[17] = {};
    if (::prctl(PR_GET_NAME, name, 0, 0, 0) != 0) return put("<unnamed>");
    // A thread nobody named carries the program's name (cut to 15 bytes), as the kernel gave it.
    char program[16] = {};
    std::strncpy(program, program_invocation_short_name ? program_invocation_short_name : "", 15);
    if (name[0] == '\0' || std::strcmp(name, program) == 0) return put("<unnamed>");
    put(name);
}

std::string thread_display_name() {
    char name[32];
    thread_display_name(name, sizeof name);
    return name;
}

std::string panic_report(std::string_view thread, std::string_view description, std::string_view backtrace) {
    std::string report = "panic on thread '";
    report += thread;
    report += "': ";
    report += description;
    report += '\n';
    report += backtrace;
    return report;
}

Json panic_event_data(std::string_view thread, std::string_view description, std::string_view report) {
    return Json{
        {"backtrace", journal::utf8_lossy(journal::utf8_prefix(report, kPanicEventChars))},
        {"info", journal::utf8_lossy(description)},
        {"thread", journal::utf8_lossy(thread)},
    };
}

namespace {

std::string demangle(char const* name) {
    int status = 0;
    // The demangler returns malloc'd memory, hence free; when it fails, the mangled name is used
    // as it is.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// "module(symbol+0x1f) [0x...]" becomes "symbol+0x1f in module [0x...]", symbol demangled.
std::string readable_frame(std::string_view raw) {
    auto open = raw.find('(');
    auto plus = raw.find('+', open);
    auto close = raw.find(')', open);
    if (open == std::string_view::npos || close == std::string_view::npos || open + 1 >= close) return std::string(raw);
    // The name ends at '+' when one stands inside the parentheses, otherwise at ')'.
    // "lib.so(_Z1fv+0x1f) [0x7f]" gives the symbol "_Z1fv" and, in the end, "f()+0x1f in lib.so
    // [0x7f]".
    auto symbol_end = plus != std::string_view::npos && plus < close ? plus : close;
    std::string symbol(raw.substr(open + 1, symbol_end - open - 1));
    // Functions of the executable have no name here unless it exports its symbols; module and
    // offset still place them.
    if (symbol.empty()) return std::string(raw);
    std::string frame = demangle(symbol.c_str());
    frame += raw.substr(symbol_end, close - symbol_end);
    frame += " in ";
    frame += raw.substr(0, open);
    frame += raw.substr(close + 1);
    return frame;
}

}  // namespace

std::string describe_exception(std::exception_ptr const& error) {
    if (!error) return "std::terminate called without an active exception";
    std::type_info const* type = error.__cxa_exception_type();
    std::string type_name = type ? demangle(type->name()) : std::string("unknown");
    // Rethrowing gives access to what(). A thrown value not derived from std::exception, such as
    // an int, is swallowed by the second handler and reported by type alone.
    try {
        std::rethrow_exception(error);
    } catch (std::exception const& e) {
        return "uncaught exception of type " + type_name + ": " + e.what();
    } catch (...) {
    }
    return "uncaught exception of type " + type_name;
}

std::string describe_fatal(std::string_view message, char const* file, unsigned line) {
    std::string_view path = file ? file : "";
    // The last "/src/" counts, and at + 1 drops only its leading slash:
    // "/home/src/x/src/app/a.cpp" becomes "src/app/a.cpp". A path without it stays whole.
    if (auto at = path.rfind("/src/"); at != std::string_view::npos) path.remove_prefix(at + 1);
    std::string text(message);
    text += " (at ";
    text += path;
    text += ':';
    text += std::to_string(line);
    text += ')';
    return text;
}

std::string capture_backtrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string text;
    // Frame 0 is this function; the rest lead from the failure to the thread's start.
    for (int i = 1; i < count; ++i) {
        if (!text.empty()) text += '\n';
        // Numbered from i - 1, so the caller of this function is #0.
        text += "  #" + std::to_string(i - 1) + ' ';
        text += symbols ? readable_frame(symbols.get()[i]) : std::string("??");
    }
    return text;
}

}  // namespace lumetta::diagnostics
