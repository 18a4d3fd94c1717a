/*
 * Ends the process on a broken invariant: the handler set last runs first, and even if it returns,
 * the message is printed and the process aborts.
 */
#include "fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace lumetta {

namespace {

std::atomic<FatalHandler> g_handler{nullptr};

}  // namespace

void set_fatal_handler(FatalHandler handler) { g_handler.store(handler); }

void fatal(std::string const& message, std::source_location where) {
    if (auto handler = g_handler.load()) handler(message, where);
    std::fprintf(stderr, "fatal: %s (%s:%u)\n", message.c_str(), where.file_name(), where.line());
    std::abort();
}

}  // namespace lumetta
