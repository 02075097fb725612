/*
 * Runs a child program to its end and optionally collects what it writes to stdout and stderr.
 * runProcess() builds the spawn actions, with a pipe for each captured stream, starts the child,
 * lets childDrain() empty the pipes through childReadSome(), and only then reaps the child. That
 * order matters: a child blocked on a full pipe would never exit. Each ChildStream carries its
 * descriptors through these steps, with -1 for one that is not open.
 */
#include "platform/os_file.h"
#include "platform/os_system.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace plat::os {
namespace {

// One output stream of the child and, when captured, its pipe.
struct ChildStream {
    // Null leaves the child on this program's own stream.
    ChildOutput* spec = nullptr;
    int target = -1;  // 1 or 2 in the child
    int readFd = -1;
    int writeFd = -1;

    // A size of 0 has no room even for the terminating zero, so it does not count as captured.
    bool captured() const { return spec && spec->buffer && spec->size > 0; }
};

void childCloseFd(int* fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

// Reads what is there from a captured stream: into the caller's buffer while
// it has room, else into a scratch area that is dropped. False at the end of
// the stream or on an error.
bool childReadSome(ChildStream& s, std::vector<char>& scratch) {
    ChildOutput& o = *s.spec;
    // One byte stays reserved for the terminating zero: size 8 with 5 kept leaves room for 2.
    const size_t room = o.size - 1 - o.kept;
    // Output beyond the buffer is still read, or the child would block on a full pipe.
    if (room == 0 && scratch.empty())
        scratch.resize(65536);
    char* to = room > 0 ? o.buffer + o.kept : scratch.data();
    const size_t want = room > 0 ? room : scratch.size();
    ssize_t n;
    do {
        n = read(s.readFd, to, want);
    } while (n < 0 && errno == EINTR);
    // 0 is the end of the stream; EAGAIN only means that nothing is there yet.
    if (n <= 0)
        return n < 0 && errno == EAGAIN;
    if (room > 0)
        o.kept += size_t(n);
    return true;
}

// Reads every captured stream until each has ended.
void childDrain(ChildStream* streams, int count) {
    std::vector<char> scratch;
    for (;;) {
        pollfd fds[2];
        // Maps a poll slot back to its stream: once stdout has ended, slot 0 belongs to stderr.
        ChildStream* owner[2];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (streams[i].readFd >= 0) {
                fds[n] = pollfd{streams[i].readFd, POLLIN, 0};
                owner[n++] = &streams[i];
            }
        }
        if (n == 0)
            return;
        if (poll(fds, nfds_t(n), -1) < 0) {
            if (errno == EINTR)
                continue;
            for (int i = 0; i < n; ++i)
                childCloseFd(&owner[i]->readFd);
            return;
        }
        for (int i = 0; i < n; ++i) {
            // Any event leads to a read, since a hang-up may come with data still in the pipe.
            if (fds[i].revents && !childReadSome(*owner[i], scratch))
                childCloseFd(&owner[i]->readFd);
        }
    }
}

}  // namespace

int runProcess(const char* const* argv, const char* folder, ChildOutput* out, ChildOutput* err) {
    ChildStream streams[2];
    streams[0].spec = out;
    streams[0].target = STDOUT_FILENO;
    streams[1].spec = err;
    streams[1].target = STDERR_FILENO;
    // Done before the first return, so captured buffers hold an empty string even when the start
    // fails.
    for (ChildStream& s : streams) {
        if (s.captured()) {
            s.spec->kept = 0;
            s.spec->buffer[0] = '\0';
        } else if (s.spec) {
            s.spec->kept = 0;
        }
    }
    if (!argv || !argv[0] || !*argv[0])
        return -1;

    std::string dir;
    if (folder && *folder) {
        dir = resolvePath(folder);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return -1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    bool ready =
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
    for (ChildStream& s : streams) {
        if (!ready)
            break;
        if (s.captured()) {
            int p[2];
            // Close-on-exec keeps the pipe ends out of other children; the copy made by dup2 stays
            // open in this one.
            if (pipe2(p, O_CLOEXEC) != 0) {
                ready = false;
                break;
            }
            s.readFd = p[0];
            s.writeFd = p[1];
            ready = posix_spawn_file_actions_adddup2(&actions, s.writeFd, s.target) == 0;
        } else if (s.spec && s.spec->fd >= 0) {
            ready = posix_spawn_file_actions_adddup2(&actions, s.spec->fd, s.target) == 0;
        }
    }
    if (ready && !dir.empty())
        ready = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str()) == 0;
    // The child starts with no blocked signals and SIGPIPE at its default,
    // whatever this program set for itself.
    sigset_t none, pipeOnly;
    sigemptyset(&none);
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    if (ready) {
        ready =
            posix_spawnattr_setsigmask(&attr, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attr, &pipeOnly) == 0 &&
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    pid_t pid = -1;
    int started = -1;
    if (ready)
        started =
            posix_spawnp(&pid, argv[0], &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's write ends must go before draining, or the read ends would never report the
    // end.
    for (ChildStream& s : streams)
        childCloseFd(&s.writeFd);
    // Still -1 when the preparation failed, so both failures release the read ends here.
    if (started != 0) {
        for (ChildStream& s : streams)
            childCloseFd(&s.readFd);
        return -1;
    }

    childDrain(streams, 2);
    for (ChildStream& s : streams) {
        if (s.captured())
            s.spec->buffer[s.spec->kept] = '\0';
    }

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace plat::os
