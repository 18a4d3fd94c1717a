#include "stderr_log.h"

#include "panic.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace lumetta::diagnostics {

int open_stderr_log(std::filesystem::path const& file, long pid) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return -1;
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kStderrLogReset) std::filesystem::remove(file, ec);
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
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
