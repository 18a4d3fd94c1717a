/*
 * Builds a throwaway CA and a server certificate, then runs openssl as a child process that serves
 * files from a directory. The constructor does all of this and waits for the port, so a test first
 * checks running(), then writes responses with serve() and requests them through url(), trusting
 * ca_file(). The destructor ends the child.
 */
#pragma once

#include "lib/process_runner.h"

#include "minisign_keys.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace lumetta::testing {

// An HTTPS server on 127.0.0.1 with a certificate from a CA made for the test: openssl's
// s_server in -HTTP mode, which answers "GET /name" with the file docroot/name, status line and
// headers included, so a test writes whole responses.
class TlsServer {
public:
    explicit TlsServer(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::filesystem::create_directories(docroot());
        auto run = spawn_runner(process_env());
        auto openssl = [&](std::vector<std::string> args) {
            args.insert(args.begin(), "openssl");
            auto outcome = run(ProcessRequest{args, std::nullopt, true});
            return !outcome.is_error() && outcome.value().exit_code == 0;
        };
        write_text(m_dir / "server.ext",
                   "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        std::string const d = m_dir.string() + "/";
        // The order matters: the last command signs the request from the second with the CA key
        // from the first. The chain stops at the first failure.
        bool made =
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Lumetta Test CA"}) &&
            openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     d + "server.key", "-out", d + "server.csr", "-subj", "/CN=127.0.0.1"}) &&
            openssl({"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                     "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "server.ext"});
        // The port then stays 0 and running() answers false, which is how a test learns of the
        // failure.
        if (!made) return;
        start();
    }
    ~TlsServer() {
        // The pid is -1 when no child was started, and kill with -1 would signal every process the
        // user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    TlsServer(TlsServer const&) = delete;
    TlsServer& operator=(TlsServer const&) = delete;

    bool running() const { return m_port > 0; }
    std::filesystem::path ca_file() const { return m_dir / "ca.pem"; }
    std::filesystem::path docroot() const { return m_dir / "www"; }
    std::string url(std::string const& name) const {
        return "https://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    }
    int port() const { return m_port; }

    // Serves `body` at /name with `status` ("200 OK") and extra header lines.
    void serve(std::string const& name, std::string const& status, std::string const& body,
               std::string const& headers = "") const {
        // Each line in `headers` must bring its own "\r\n". The length is counted from the body,
        // so "hello" is announced as 5.
        write_text(docroot() / name, "HTTP/1.0 " + status + "\r\n" + headers +
                                         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }

private:
    void start() {
        auto log = m_dir / "s_server.log";
        std::string const d = m_dir.string() + "/";
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        std::vector<std::string> args{"openssl", "s_server",      "-HTTP", "-http_server_binmode",
                                      "-accept", "127.0.0.1:0",   "-cert", d + "server.pem",
                                      "-key",    d + "server.key"};
        // Prepared before the fork, so the child does not allocate memory. The pointers lead into
        // `args`, which has to stay unchanged until then.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string const root = docroot().string();
        pid_t pid = ::fork();
        if (pid == 0) {
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int null_in = ::open("/dev/null", O_RDONLY);
            // In -HTTP mode names are looked up from the working directory, hence the change to
            // the docroot. The child leaves through _exit so that it runs none of the test
            // program's exit handlers.
            if (out < 0 || null_in < 0 || ::chdir(root.c_str()) != 0) ::_exit(127);
            ::dup2(null_in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execvp("openssl", argv.data());
            ::_exit(127);
        }
        // Stored before the wait, so the destructor ends the child even if the port never shows
        // up.
        m_pid = pid;
        std::regex const accept("ACCEPT 127\\.0\\.0\\.1:([0-9]+)");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch match;
            std::string text = read_text(log);
            if (std::regex_search(text, match, accept)) {
                m_port = std::stoi(match[1]);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace lumetta::testing
