/*
 * Keeps each thread's name in a thread_local buffer that starts out empty, so a thread reads its
 * own name without locking or allocating.
 */
#include "thread_name.h"

#include <pthread.h>

#include <cstring>

namespace lumetta::diagnostics {

namespace {
thread_local char t_name[64];
}

void set_thread_name(char const* name) {
    // Copies at most 63 bytes, so the last one stays zero and ends the string.
    std::strncpy(t_name, name, sizeof t_name - 1);
    char system_name[16] = {};
    std::strncpy(system_name, name, sizeof system_name - 1);
    ::pthread_setname_np(::pthread_self(), system_name);
}

AlternateSignalStack begin_thread(char const* name) {
    set_thread_name(name);
    return AlternateSignalStack();
}

char const* own_thread_name() { return t_name[0] ? t_name : nullptr; }

}  // namespace lumetta::diagnostics
