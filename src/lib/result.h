#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lumetta {

// An error is a plain message: it crosses the bridge to the page as a JSON string.
struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

// A value or an error message. Commands return these; nothing throws across the bridge.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool is_error() const { return m_value.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value() & { return std::get<0>(m_value); }
    T const& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    std::string const& error() const { return std::get<1>(m_value).message; }
    Error release_error() { return std::get<1>(std::move(m_value)); }

private:
    std::variant<T, Error> m_value;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error.message)), m_failed(true) {}

    bool is_error() const { return m_failed; }
    explicit operator bool() const { return !m_failed; }
    void value() const {}
    std::string const& error() const { return m_error; }
    Error release_error() { return Error{std::move(m_error)}; }

private:
    std::string m_error;
    bool m_failed = false;
};

}  // namespace lumetta

// Unwraps a Result or returns its error from the enclosing function (GNU statement expression).
#define TRY(expr)                                                   \
    ({                                                              \
        auto _try_result = (expr);                                  \
        if (_try_result.is_error()) return _try_result.release_error(); \
        std::move(_try_result).value();                             \
    })
