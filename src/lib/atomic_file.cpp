/*
 * Replaces files by way of a temporary neighbour and reads whole files into a string, reporting
 * failures as error values with the system's reason where writing fails. A write goes through
 * create, write, sync and rename in that order, and a failure after creation removes the temporary
 * file and leaves the target untouched.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumetta {

namespace {

std::string errno_text(std::string const& what) { return what + ": " + std::strerror(errno); }

}  // namespace

Result<void> write_file_atomic(std::filesystem::path const& path, std::string_view contents, unsigned mode) {
    std::filesystem::path tmp = path;
    // The suffix is added after the extension, so state.json goes through state.json.tmp in the
    // same directory; rename cannot cross file systems.
    tmp.replace_extension(path.extension() == ".json" ? ".json.tmp" : path.extension().string() + ".tmp");
    // The umask can trim the mode given here and a leftover file keeps its old one, hence the
    // fchmod that follows.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return make_error(errno_text("could not create " + tmp.string()));
    ::fchmod(fd, mode);
    std::size_t written = 0;
    while (written < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is built before close and unlink, which may overwrite errno.
            auto error = errno_text("could not write " + tmp.string());
            ::close(fd);
            ::unlink(tmp.c_str());
            return make_error(error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        auto error = errno_text("could not sync " + tmp.string());
        ::close(fd);
        ::unlink(tmp.c_str());
        return make_error(error);
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        auto error = errno_text("could not replace " + path.string());
        ::unlink(tmp.c_str());
        return make_error(error);
    }
    auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Syncing the directory is best effort: the new file is already in place, so a failure here is
    // not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

Result<std::string> read_file(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!std::filesystem::exists(path)) return make_error("not found: " + path.string());
        return make_error("could not read " + path.string());
    }
    std::ostringstream out;
    out << in.rdbuf();
    // Only the input stream is tested: an empty file sets the fail bit on `out`, yet correctly
    // yields an empty string.
    if (in.bad()) return make_error("could not read " + path.string());
    return out.str();
}

}  // namespace lumetta
