#include "signal_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lumetta {

AlternateSignalStack::AlternateSignalStack() {
    std::size_t const page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A guard page below the stack, so a handler that overruns it faults instead of writing
    // into whatever lies beneath.
    std::size_t const length = kSize + page;
    void* mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    ::mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = kSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, length);
        return;
    }
    m_mapping = mapping;
    m_length = length;
}

AlternateSignalStack::~AlternateSignalStack() {
    if (!m_mapping) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(m_mapping, m_length);
}

}  // namespace lumetta
