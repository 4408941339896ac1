// The engine as a child process on three pipes, with a deadline on every wait.
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

// Starts a program with its three standard streams on pipes and moves bytes to and from it under
// deadlines. Callers write through sendRaw and take lines through readLine, on which readUntil and
// readFor are built. Output is read in pump alone, which sendRaw, readLine and waitExit call so
// that the child does not stall on a full pipe while the test waits. A descriptor of -1 marks a
// closed stream, and the exit status is stored once the child is reaped, after which its pid is
// not signalled.
extern char** environ;

namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Clamped at 0 because poll takes a negative timeout as "wait forever". Fractions are dropped, so
// 0.4 ms left gives 0.
int remainingMs(EngineProcess::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<EngineProcess::Ms>(deadline - EngineProcess::Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

}  // namespace

EngineProcess::EngineProcess(const std::string& path, const std::vector<std::string>& args) {
    // A child that has gone away turns writes into EPIPE instead of killing the test.
    ::signal(SIGPIPE, SIG_IGN);

    // Index 0 is the read end, index 1 the write end. A failure on the way closes the pairs
    // already made and leaves pid_ at -1, so started() is false.
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec, so that no other child started meanwhile holds these pipes open.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]), ::close(inPipe[1]);
        return;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]), ::close(inPipe[1]), ::close(outPipe[0]), ::close(outPipe[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 lose the close-on-exec flag and survive into the child, while
    // the original pipe ends close there.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    std::vector<std::string> env;
    bool haveTsanOptions = false;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
        if (std::strncmp(*e, "TSAN_OPTIONS=", 13) == 0) haveTsanOptions = true;
    }
    if (!haveTsanOptions) env.emplace_back("TSAN_OPTIONS=halt_on_error=1 exitcode=66");
    // Pointers are taken only once env is complete, since growing the vector could move the
    // strings they point into.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int rc = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent gives up the child's ends: a write end left open here would keep the output pipes
    // from ever reporting their end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]), ::close(outPipe[1]), ::close(errPipe[1]);
    if (rc != 0) {
        ::close(inPipe[1]), ::close(outPipe[0]), ::close(errPipe[0]);
        return;
    }
    pid_ = child;
    in_ = inPipe[1];
    out_ = outPipe[0];
    // Only the input end becomes non-blocking, so that a full pipe makes write return EAGAIN and
    // sendRaw can keep its deadline. The output ends are read only after poll reports them.
    err_ = errPipe[0];
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
}

EngineProcess::~EngineProcess() {
    closeFd(in_);
    // A child already reaped is left alone, as its pid may belong to another process by now.
    if (pid_ > 0 && !exitStatus_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    closeFd(out_);
    closeFd(err_);
}

bool EngineProcess::sendRaw(const std::string& bytes, Ms timeout) {
    if (in_ < 0) return false;
    const auto deadline = Clock::now() + timeout;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Typically EPIPE, when the child has closed its input or ended. Part of the bytes may
        // have been written before.
        if (n < 0 && errno != EAGAIN) return false;
        // The child's input is full: keep its output flowing while waiting, or a child
        // blocked on a full output pipe would never read again.
        if (Clock::now() >= deadline) return false;
        // poll skips negative descriptors, so a stream that has already ended needs no special
        // case.
        pollfd fds[3] = {{in_, POLLOUT, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
        ::poll(fds, 3, std::min(remainingMs(deadline), 10));
        pump(Clock::now(), false);
    }
    return true;
}

void EngineProcess::closeInput() { closeFd(in_); }

void EngineProcess::pump(Clock::time_point deadline, bool untilLine) {
    char chunk[4096];
    while (out_ >= 0 || err_ >= 0) {
        // Tested before polling, so a line already buffered returns without a wait.
        if (untilLine && outBuffer_.find('\n') != std::string::npos) return;
        pollfd fds[2];
        int count = 0;
        if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
        const int ready = ::poll(fds, nfds_t(count), remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        for (int i = 0; i < count; ++i) {
            // A closed pipe may report only POLLHUP. The read then returns 0, and the stream is
            // closed below.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            const bool isOut = fds[i].fd == out_;
            if (n <= 0) {
                closeFd(isOut ? out_ : err_);
                continue;
            }
            (isOut ? outBuffer_ : errorText_).append(chunk, size_t(n));
        }
        // Without this check a child that writes nonstop would hold the loop past the deadline.
        if (Clock::now() >= deadline) return;
    }
}

bool EngineProcess::takeLine(std::string& line) {
    const size_t end = outBuffer_.find('\n');
    if (end == std::string::npos) {
        // A last line without a newline counts once the output has ended.
        if (out_ >= 0 || outBuffer_.empty()) return false;
        line = outBuffer_;
        outBuffer_.clear();
    } else {
        // With "a\nb" buffered, the line is "a" and "b" stays for the next read.
        line = outBuffer_.substr(0, end);
        outBuffer_.erase(0, end + 1);
    }
    transcript_.push_back(line);
    return true;
}

std::optional<std::string> EngineProcess::readLine(Ms timeout) {
    std::string line;
    if (!takeLine(line)) {
        pump(Clock::now() + timeout, true);
        // The second try takes the line that pump brought in, or an unterminated last line if the
        // output has just ended.
        if (!takeLine(line)) return std::nullopt;
    }
    return line;
}

std::vector<std::string> EngineProcess::readUntil(const std::string& prefix, Ms timeout, bool& found) {
    const auto deadline = Clock::now() + timeout;
    std::vector<std::string> lines;
    found = false;
    while (true) {
        const auto line = readLine(Ms(remainingMs(deadline)));
        if (!line) return lines;
        lines.push_back(*line);
        if (line->compare(0, prefix.size(), prefix) == 0) {
            found = true;
            return lines;
        }
    }
}

std::vector<std::string> EngineProcess::readFor(Ms window) {
    const auto deadline = Clock::now() + window;
    std::vector<std::string> lines;
    while (true) {
        const auto line = readLine(Ms(remainingMs(deadline)));
        if (!line) {
            // readLine can give up just before the deadline because the time left is rounded down,
            // so the clock decides whether the window is over.
            if (out_ < 0 || Clock::now() >= deadline) return lines;
            continue;
        }
        lines.push_back(*line);
    }
}

std::optional<int> EngineProcess::waitExit(Ms timeout) {
    // A child can be reaped only once, so later calls answer from the stored status.
    if (exitStatus_) return exitStatus_;
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // An exit with 66 gives 66; an end by SIGKILL, signal 9, gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Whatever the child wrote before it ended is still in the pipes.
            pump(Clock::now() + Ms(1000), false);
            return exitStatus_;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) return std::nullopt;
        // Keep reading so that a child blocked on a full output pipe can go on.
        if (out_ >= 0 || err_ >= 0) {
            // Slices of 5 ms let the loop notice the exit soon even while the pipes stay quiet.
            pump(std::min(deadline, Clock::now() + Ms(5)), false);
        } else {
            // With both outputs closed pump returns at once, and the loop would spin without this
            // sleep.
            std::this_thread::sleep_for(Ms(1));
        }
    }
}

// strtol skips the blanks after the colon and stops at the unit, so "VmRSS:  1234 kB" gives 1234.
long EngineProcess::statusKb(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}
