#include "process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.input)
        posix_spawn_file_actions_adddup2(&actions, in_child.fd, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (request.capture_output) posix_spawn_file_actions_adddup2(&actions, out_child.fd, STDOUT_FILENO);

    std::vector<char*> argv;
    for (auto const& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    in_child.reset();
    out_child.reset();
    if (rc != 0) return spawn_error(request.argv[0], rc);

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

ProcessRunner spawn_runner(EnvReader env) {
    return [env = std::move(env)](ProcessRequest const& request) { return run_process(env, request); };
}

}  // namespace lumetta
