#pragma once

#include "../lib/signal_stack.h"

#include <cstddef>

namespace lumetta::diagnostics {

// Names the calling thread: the whole name for panic reports, and its first 15 bytes for the
// system (the kernel keeps no more), so "journal-heartbeat" is still reported whole.
void set_thread_name(char const* name);

// What every thread the host starts does first: names itself and takes an alternate signal
// stack, kept for as long as the thread runs (`auto stack = begin_thread("...");`).
[[nodiscard]] AlternateSignalStack begin_thread(char const* name);

// The name given through set_thread_name, or null. Async-signal-safe.
char const* own_thread_name();

}  // namespace lumetta::diagnostics
