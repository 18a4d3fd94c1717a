#include "process_runner.h"

#include "private_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace lumetta {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

Error spawn_error(std::string const& program, int code) {
    return make_error("could not start " + program + ": " + std::strerror(code));
}

constexpr int kInherit = -2;

// fork rather than posix_spawn: the child gets the user's file-creation mask back, which
// posix_spawn cannot set. Between fork and exec only async-signal-safe calls run. Standard
// input is `in_fd`, /dev/null when -1, this process's own with kInherit.
struct Started {
    pid_t pid = -1;
    int error = 0;  // errno when the program could not be started
};

Started start_child(char const* program, char* const argv[], int in_fd, int out_fd) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
    pid_t pid = ::fork();
    if (pid < 0) {
        int const code = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {-1, code};
    }
    if (pid == 0) {
        restore_user_umask();
        int const in = in_fd >= 0 || in_fd == kInherit ? in_fd : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        bool const ready = in == kInherit || (in >= 0 && ::dup2(in, STDIN_FILENO) >= 0);
        if (ready && (out_fd < 0 || ::dup2(out_fd, STDOUT_FILENO) >= 0)) ::execve(program, argv, environ);
        int const code = errno;
        (void)!::write(report[1], &code, sizeof code);
        ::_exit(127);
    }
    ::close(report[1]);
    // The report pipe closes at exec; anything read from it is why the child could not start.
    int code = 0;
    ssize_t got;
    while ((got = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof code)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {-1, code};
    }
    return {pid, 0};
}

std::vector<char*> argv_of(std::vector<std::string> const& args) {
    std::vector<char*> argv;
    for (auto const& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

Result<ProcessOutcome> run_process(EnvReader const& env, ProcessRequest const& request) {
    if (request.argv.empty()) return make_error("no program to run");
    auto program = find_program(request.argv[0], env);
    if (!program) return make_error(request.argv[0] + " was not found");

    // A socket rather than a pipe carries the input, so a child that exits early cannot raise SIGPIPE here.
    Fd in_parent, in_child, out_parent, out_child;
    if (request.input) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return spawn_error(request.argv[0], errno);
        in_parent.fd = pair[0];
        in_child.fd = pair[1];
    }
    if (request.capture_output) {
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return spawn_error(request.argv[0], errno);
        out_parent.fd = pipe_fds[0];
        out_child.fd = pipe_fds[1];
    }

    auto argv = argv_of(request.argv);
    auto started = start_child(program->c_str(), argv.data(), in_child.fd, out_child.fd);
    in_child.reset();
    out_child.reset();
    if (started.error) return spawn_error(request.argv[0], started.error);
    pid_t const pid = started.pid;

    if (request.input) {
        std::string_view rest = *request.input;
        while (!rest.empty()) {
            ssize_t sent = ::send(in_parent.fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) break;  // the child stopped reading; its exit status tells the rest
            rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        in_parent.reset();
    }
    ProcessOutcome outcome;
    if (request.capture_output) {
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(out_parent.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            outcome.output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return make_error("could not wait for " + request.argv[0] + ": " + std::strerror(errno));
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace

std::optional<std::filesystem::path> find_program(std::string const& name, EnvReader const& env) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (::access(name.c_str(), X_OK) == 0) return std::filesystem::path(name);
        return std::nullopt;
    }
    std::string path = env("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    for (;;) {
        auto end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry would mean the working directory; programs are never taken from there.
        if (!dir.empty() && dir[0] == '/') {
            std::filesystem::path candidate = std::filesystem::path(dir) / name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

Result<void> start_detached(std::vector<std::string> const& args, EnvReader const& env) {
    if (args.empty()) return make_error("no program to run");
    auto program = find_program(args[0], env);
    if (!program) return make_error(std::strerror(ENOENT));
    auto argv = argv_of(args);
    auto started = start_child(program->c_str(), argv.data(), kInherit, -1);
    if (started.error) return make_error(std::strerror(started.error));
    // Not waited for by the caller, but reaped, so no zombie stays for the rest of the run.
    try {
        std::thread([pid = started.pid] { ::waitpid(pid, nullptr, 0); }).detach();
    } catch (std::system_error const&) {
    }
    return {};
}

ProcessRunner spawn_runner(EnvReader env) {
    return [env = std::move(env)](ProcessRequest const& request) { return run_process(env, request); };
}

}  // namespace lumetta
