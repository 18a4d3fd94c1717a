#include "private_files.h"

#include <sys/stat.h>

#include <atomic>

namespace lumetta {

namespace {
std::atomic<int> g_user_umask{-1};
}

void keep_new_files_private() {
    mode_t const previous = ::umask(077);
    int unset = -1;
    // A second call finds 077 already; the first mask stays the user's.
    g_user_umask.compare_exchange_strong(unset, static_cast<int>(previous));
}

void restore_user_umask() {
    int const saved = g_user_umask.load();
    if (saved >= 0) ::umask(static_cast<mode_t>(saved));
}

}  // namespace lumetta
