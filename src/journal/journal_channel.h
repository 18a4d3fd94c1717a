#pragma once

#include "journal_line.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumetta::journal {

// What producers hand the writer. Lines are formatted before they are sent.
struct LineMsg {
    std::string line;    // without the line feed
    bool force = false;  // may still be written between the soft and the hard size limit
    JournalLevel level = JournalLevel::Info;
};
struct FlushMsg {
    std::promise<void> ack;
};
struct EndMsg {
    std::string line;
    std::promise<void> ack;
};
using Msg = std::variant<LineMsg, FlushMsg, EndMsg>;

namespace detail {
struct ChannelCore {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Msg> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};
}  // namespace detail

// Sending half of the unbounded writer queue; copies share it. Sending never blocks.
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelCore> core) : m_core(std::move(core)) { attach(); }
    Sender(Sender const& other) : m_core(other.m_core) { attach(); }
    Sender(Sender&& other) noexcept : m_core(std::move(other.m_core)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(m_core, other.m_core);
        return *this;
    }
    ~Sender() { detach(); }

    // False once the receiver is gone; the message is then dropped.
    bool send(Msg msg) const {
        if (!m_core) return false;
        bool was_empty;
        {
            std::lock_guard lock(m_core->mutex);
            if (!m_core->receiver_alive) return false;
            was_empty = m_core->queue.empty();
            m_core->queue.push_back(std::move(msg));
        }
        // The receiver only waits on an empty queue; waking it for every line would cost a
        // system call per record while it is busy writing.
        if (was_empty) m_core->ready.notify_one();
        return true;
    }

private:
    void attach() {
        if (!m_core) return;
        std::lock_guard lock(m_core->mutex);
        ++m_core->senders;
    }
    void detach() {
        if (!m_core) return;
        bool last;
        {
            std::lock_guard lock(m_core->mutex);
            last = --m_core->senders == 0;
        }
        if (last) m_core->ready.notify_one();
        m_core.reset();
    }

    std::shared_ptr<detail::ChannelCore> m_core;
};

enum class RecvStatus { Message, Timeout, Disconnected };

// Receiving half, owned by the writer thread. Takes the whole backlog per lock.
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelCore> core) : m_core(std::move(core)) {}
    Receiver(Receiver&&) = default;
    Receiver(Receiver const&) = delete;
    ~Receiver() {
        if (!m_core) return;
        std::deque<Msg> dropped;
        std::lock_guard lock(m_core->mutex);
        m_core->receiver_alive = false;
        dropped.swap(m_core->queue);  // pending acknowledgements break, so their waiters return
    }

    // Waits for a message; with a deadline, no later than it (a past deadline does not wait).
    RecvStatus recv(Msg& out, std::optional<std::chrono::steady_clock::time_point> deadline) {
        if (m_backlog.empty()) {
            std::unique_lock lock(m_core->mutex);
            auto has_work = [&] { return !m_core->queue.empty() || m_core->senders == 0; };
            if (deadline) {
                if (!m_core->ready.wait_until(lock, *deadline, has_work)) return RecvStatus::Timeout;
            } else {
                m_core->ready.wait(lock, has_work);
            }
            if (m_core->queue.empty()) return RecvStatus::Disconnected;
            m_backlog.swap(m_core->queue);
        }
        out = std::move(m_backlog.front());
        m_backlog.pop_front();
        return RecvStatus::Message;
    }

private:
    std::shared_ptr<detail::ChannelCore> m_core;
    std::deque<Msg> m_backlog;
};

inline std::pair<Sender, Receiver> make_channel() {
    auto core = std::make_shared<detail::ChannelCore>();
    return {Sender(core), Receiver(core)};
}

}  // namespace lumetta::journal
