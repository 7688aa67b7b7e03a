#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace qz {
namespace {

// A pipe's two ends, closed with it; both close on exec, so only the dup2'd copy reaches the child.
struct Pipe {
    int fds[2] = {-1, -1};
    bool Open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

std::optional<int> RunProgram(const std::vector<std::string>& argv, std::optional<std::string_view> input) {
    if (argv.empty() || (input && input->size() > kMaxProgramInput)) return std::nullopt;
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    Pipe pipe;
    SpawnActions spawn;
    if (input && (!pipe.Open() || posix_spawn_file_actions_adddup2(&spawn.actions, pipe.fds[0], 0) != 0))
        return std::nullopt;
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &spawn.actions, nullptr, args.data(), environ) != 0) return std::nullopt;
    // The input fits in the pipe's buffer, and the read end stays open here until it is
    // written: no blocking, and no SIGPIPE if the program ends without reading.
    bool written = true;
    if (input) {
        written = ::write(pipe.fds[1], input->data(), input->size()) == static_cast<ssize_t>(input->size());
        ::close(pipe.fds[1]);
        pipe.fds[1] = -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!written || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace qz
