// Force-included in fuzz builds: clang 14 lacks the builtin that libstdc++'s std::source_location
// is built on, so its <source_location> declares nothing there. This gives the same interface.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {
struct source_location {
    static constexpr source_location current(char const* file = __builtin_FILE(),
                                            char const* function = __builtin_FUNCTION(),
                                            uint_least32_t line = __builtin_LINE()) noexcept {
        source_location where;
        where.m_file = file;
        where.m_function = function;
        where.m_line = line;
        return where;
    }
    constexpr char const* file_name() const noexcept { return m_file; }
    constexpr char const* function_name() const noexcept { return m_function; }
    constexpr uint_least32_t line() const noexcept { return m_line; }
    constexpr uint_least32_t column() const noexcept { return 0; }

    char const* m_file = "";
    char const* m_function = "";
    uint_least32_t m_line = 0;
};
}  // namespace std
#endif
