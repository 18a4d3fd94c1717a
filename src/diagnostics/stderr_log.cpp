#include "stderr_log.h"

#include "panic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace lumetta::diagnostics {

int open_stderr_log(std::filesystem::path const& file, long pid) {
    if (ensure_private_dir(file.parent_path()).is_error()) return -1;
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kStderrLogReset) std::filesystem::remove(file, ec);
    // Libraries write what they like here; the file is the user's alone, also one an older run left open.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::fchmod(fd, 0600);
    std::string banner = "\n--- Lumetta starting (pid " + std::to_string(pid) + ") ---\n";
    (void)!::write(fd, banner.data(), banner.size());
    return fd;
}

void redirect_stderr_to_file(EnvReader const& env) {
    // Someone watches a terminal; the messages stay there.
    if (::isatty(STDERR_FILENO)) return;
    auto logs = log_dir(env);
    if (logs.is_error()) return;
    int fd = open_stderr_log(logs.value() / "stderr.log", static_cast<long>(::getpid()));
    if (fd < 0) return;
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

}  // namespace lumetta::diagnostics
