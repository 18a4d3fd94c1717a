/*
 * Formats log records as UTC text lines and sends them to standard output and, once init_file has
 * opened one, to a size-limited file. One process-wide Sink holds the stream, the path and the
 * byte count, and its mutex guards each access. write drops low levels first, formats the line
 * outside the lock, then prints, starts the file afresh if needed and appends. Before init_file,
 * after close_file or when opening failed, records reach standard output only.
 */
#include "log.h"

#include "paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace lumetta::log {

namespace {

struct Sink {
    std::mutex mutex;
    std::filesystem::path file_path;
    std::ofstream file;
    // Bytes in the open file, counted here so that write needs no file-system call per record.
    // With a limit of 1000000, a size of 999950 and a line of 80 bytes make 1000030, so the file
    // is started afresh first.
    std::uintmax_t size = 0;
    std::uintmax_t limit = kFileLimit;
    bool to_stdout = true;
};

Sink& sink() {
    static Sink instance;
    return instance;
}

char const* level_text(Level level) {
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    }
    return "INFO";
}

// The log may name what the user did, so the file is theirs alone, also one an older run left open.
void make_private_file(std::filesystem::path const& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

// The caller holds the sink's mutex, which is not recursive, so this must not lock it again.
void open_fresh(Sink& s) {
    s.file.close();
    std::error_code ec;
    std::filesystem::remove(s.file_path, ec);
    make_private_file(s.file_path);
    s.file.open(s.file_path, std::ios::binary | std::ios::trunc);
    s.size = 0;
}

}  // namespace

std::string format_line(std::time_t when, std::string_view target, Level level, std::string_view message) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string line = stamp;
    line += '[';
    line += target;
    line += "][";
    line += level_text(level);
    line += "] ";
    line += message;
    return line;
}

void init_file(std::filesystem::path const& dir, std::uintmax_t limit) {
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    (void)ensure_private_dir(dir);
    s.file_path = dir / "lumetta.log";
    s.limit = limit;
    auto existing = std::filesystem::file_size(s.file_path, ec);
    // A missing file makes file_size fail; it counts as empty.
    if (ec) existing = 0;
    if (existing >= limit) {
        open_fresh(s);
        return;
    }
    s.file.close();
    // The file must exist with its private mode before the stream opens it, because ofstream
    // cannot set a mode.
    make_private_file(s.file_path);
    s.file.open(s.file_path, std::ios::binary | std::ios::app);
    s.size = existing;
}

void close_file() {
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.file_path.clear();
}

void set_stdout(bool on) {
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    s.to_stdout = on;
}

void write(Level level, std::string_view target, std::string_view message) {
    // Levels rise from Error to Trace, so this drops Debug and Trace.
    if (level > Level::Info) return;
    std::string line = format_line(std::time(nullptr), target, level, message);
    line += '\n';
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.to_stdout) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (!s.file.is_open()) return;
    // Past the limit the file is deleted and started afresh; no older file is kept.
    if (s.size > 0 && s.size + line.size() > s.limit) open_fresh(s);
    s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
    s.file.flush();
    if (s.file) s.size += line.size();
}

}  // namespace lumetta::log
