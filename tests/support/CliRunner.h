// Runs the built velmo-cli as a child process (no shell in between) and
// collects its exit status, standard output and standard error.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velmo::test {

struct CliResult {
    int status = -1;  // exit status, -1 when the child did not exit normally
    std::string out, err;
};

// A child started by StartCliBinary: its process and the read ends of its
// standard output and error.
struct CliChild {
    pid_t pid = -1;
    int out = -1, err = -1;
};

// `env` entries ("NAME=value") are added to the child's environment;
// `inChild` runs in the child just before exec (only calls that are safe
// after fork: setrlimit, signal).
inline CliChild StartCliBinary(const std::string& binary, const std::vector<std::string>& args,
                               const std::vector<std::string>& env = {}, void (*inChild)() = nullptr) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (inChild) inChild();
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    return {pid, out[0], err[0]};
}

// Reads the child's output until it ends, and its exit status.
inline CliResult WaitCliBinary(const CliChild& child) {
    CliResult r;
    if (child.pid < 0) return r;
    // Read both pipes together so a chatty stderr never blocks the child.
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline CliResult RunCliBinary(const std::string& binary, const std::vector<std::string>& args,
                              const std::vector<std::string>& env = {}, void (*inChild)() = nullptr) {
    return WaitCliBinary(StartCliBinary(binary, args, env, inChild));
}

}  // namespace velmo::test
