#pragma once

#include <cstddef>

namespace lumetta::diagnostics {

// Names the calling thread: the whole name for panic reports, and its first 15 bytes for the
// system (the kernel keeps no more), so "journal-heartbeat" is still reported whole.
void set_thread_name(char const* name);

// The name given through set_thread_name, or null. Async-signal-safe.
char const* own_thread_name();

}  // namespace lumetta::diagnostics
