#pragma once

#include <cstddef>

namespace lumetta {

// Gives the calling thread a stack of its own for signal handlers, so a fault caused by
// running out of the thread's stack can still be reported. Every thread the host starts
// holds one for its whole life; the stack is removed when the object goes out of scope.
class AlternateSignalStack {
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(AlternateSignalStack const&) = delete;
    AlternateSignalStack& operator=(AlternateSignalStack const&) = delete;

    // Room for the panic hook: it formats its report in static buffers, but the unwinder and
    // the symbol lookup run on this stack.
    static constexpr std::size_t kSize = 64 * 1024;

private:
    void* m_mapping = nullptr;
    std::size_t m_length = 0;
};

}  // namespace lumetta
