/*
 * Holds a byte buffer that can be moved but not copied, and zeroes it before its storage is
 * released or reused. Moving hands the bytes over and leaves the source empty, so one object holds
 * them at a time.
 */
#pragma once

#include <sodium.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace lumetta {

// Bytes that are wiped when they are dropped or replaced: private keys live in these.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size, 0) {}
    SecretBytes(unsigned char const* data, std::size_t size) : m_bytes(data, data + size) {}
    SecretBytes(SecretBytes const&) = delete;
    SecretBytes& operator=(SecretBytes const&) = delete;
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            // The vector's move assignment would free the old bytes without zeroing them.
            wipe();
            m_bytes = std::move(other.m_bytes);
            other.m_bytes.clear();
        }
        return *this;
    }
    ~SecretBytes() { wipe(); }

    unsigned char* data() { return m_bytes.data(); }
    unsigned char const* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    void wipe() {
        // Zeroing has to come before clear, which only resets the size and leaves the memory's
        // contents.
        if (!m_bytes.empty()) sodium_memzero(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }

private:
    std::vector<unsigned char> m_bytes;
};

}  // namespace lumetta
