/*
 * Appends journal lines to the session file and decides when they are synced to disk. writer_loop
 * takes messages from the channel and hands them to WriterCore, which checks the size limits,
 * writes through write_all and remembers whether anything awaits a sync. Its deadline goes back
 * into the next receive, so quiet periods still end in a sync. The byte count and the end flag are
 * shared with other threads through SessionShared.
 */
#include "journal_writer.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace lumetta::journal {

void default_sync(int fd, SyncKind kind) {
    // Failures change nothing: the journal is best effort.
    if (kind == SyncKind::Data)
        (void)::fdatasync(fd);
    else
        (void)::fsync(fd);
}

// `bytes` is the size before the line, so an accepted line may carry the file past a limit. At
// 8,388,608 a plain info line is refused; a forced one passes up to and including 16,777,215.
bool may_write(std::uint64_t bytes, bool force, JournalLevel level) {
    if (bytes < kSoftLimit) return true;
    if (bytes <= kHardLimit) return force || at_least_warn(level);
    return false;
}

bool write_all(int fd, std::atomic<std::uint64_t>& bytes, std::string_view line) {
    // One call for line and line feed, so an append by the crash path never lands inside a line.
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    iovec* next = parts;
    int count = 2;
    while (count > 0) {
        ssize_t done = ::writev(fd, next, count);
        if (done < 0) {
            // A signal interrupted the call before it wrote anything, so the same parts are sent
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        auto left = static_cast<std::size_t>(done);
        // Drops the parts that went out whole, then moves into the one cut short. If 7 bytes of a
        // 10-byte line were written, the next call sends the other 3 and the line feed. An empty
        // line has a zero-length part, which `>=` skips.
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    bytes.fetch_add(line.size() + 1);
    return true;
}

WriterCore::WriterCore(int fd, std::shared_ptr<SessionShared> shared, SyncFn sync, Clock::time_point start,
                       Clock::duration interval)
    : m_fd(fd), m_shared(std::move(shared)), m_sync(std::move(sync)), m_last_sync(start), m_interval(interval) {}

std::optional<WriterCore::Clock::time_point> WriterCore::deadline() const {
    if (!m_unsynced) return std::nullopt;
    return m_last_sync + m_interval;
}

void WriterCore::sync_now(Clock::time_point now) {
    m_sync(m_fd, SyncKind::Data);
    m_last_sync = now;
    m_unsynced = false;
}

// The interval runs from the last sync, not from the first waiting line: with 2 s, a line coming 3
// s after a sync is synced at once, one coming after 0.5 s waits for up to 1.5 s more.
void WriterCore::sync_if_due(Clock::time_point now) {
    if (m_unsynced && now - m_last_sync >= m_interval) sync_now(now);
}

void WriterCore::on_timeout(Clock::time_point now) { sync_if_due(now); }

void WriterCore::on_line(LineMsg const& msg, Clock::time_point now) {
    if (!may_write(m_shared->bytes.load(), msg.force, msg.level)) {
        // Earlier lines may still await their sync, so a refused line checks the time as well.
        sync_if_due(now);
        return;
    }
    // A failed write still counts as written here: the sync rules do not depend on success.
    write_all(m_fd, m_shared->bytes, msg.line);
    if (at_least_warn(msg.level)) {
        // The sync covers the whole file, so plain lines still waiting reach the disk with this
        // one.
        sync_now(now);
        return;
    }
    m_unsynced = true;
    sync_if_due(now);
}

void WriterCore::on_flush(Clock::time_point now) { sync_now(now); }

void WriterCore::on_end(std::string_view line) {
    // Goes past may_write on purpose: the closing line is written at any file size.
    write_all(m_fd, m_shared->bytes, line);
    m_sync(m_fd, SyncKind::Full);
    m_unsynced = false;
}

void WriterCore::on_disconnected() {
    m_sync(m_fd, SyncKind::Full);
    m_unsynced = false;
}

void writer_loop(int fd, Receiver rx, std::shared_ptr<SessionShared> shared, SyncFn sync) {
    using Clock = WriterCore::Clock;
    WriterCore core(fd, shared, std::move(sync), Clock::now());
    Msg msg;
    for (;;) {
        auto status = rx.recv(msg, core.deadline());
        if (status == RecvStatus::Timeout) {
            core.on_timeout(Clock::now());
            continue;
        }
        if (status == RecvStatus::Disconnected) {
            shared->ended.store(true);
            core.on_disconnected();
            break;
        }
        if (auto* line = std::get_if<LineMsg>(&msg)) {
            core.on_line(*line, Clock::now());
        } else if (auto* flush = std::get_if<FlushMsg>(&msg)) {
            core.on_flush(Clock::now());
            // Acknowledged only after the sync call has returned, so whoever waits on it does not
            // go on too early.
            flush->ack.set_value();
        } else if (auto* end = std::get_if<EndMsg>(&msg)) {
            // Set before the last line is written, so other threads can see the end coming before
            // that line is in the file.
            shared->ended.store(true);
            core.on_end(end->line);
            end->ack.set_value();
            break;
        }
    }
    ::close(fd);
}

}  // namespace lumetta::journal
