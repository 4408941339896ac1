// The engine binary as a child process on pipes, driven the way a chess GUI drives it:
// lines written to its standard input, lines read from its standard output with a
// bounded wait, its standard error collected, its exit awaited with a timeout. Nothing
// here waits without a deadline, and the destructor kills a child that is still alive.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class EngineProcess {
public:
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::milliseconds;

    // Starts `path` with `args`. The environment is inherited; TSAN_OPTIONS is set to
    // "halt_on_error=1 exitcode=66" when the caller has not set it, so that a
    // ThreadSanitizer build ends at its first report with a status of its own.
    explicit EngineProcess(const std::string& path, const std::vector<std::string>& args = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Writes `text` and a newline; false when the child no longer reads.
    bool send(const std::string& text) { return sendRaw(text + "\n"); }
    // Writes the bytes as they are, waiting at most `timeout` for the child to read them.
    bool sendRaw(const std::string& bytes, Ms timeout = Ms(5000));
    // Closes the child's standard input: the end of input.
    void closeInput();

    // The next whole output line (without its newline), or none when no line arrived
    // before the timeout or the output has ended.
    std::optional<std::string> readLine(Ms timeout);
    // Lines until and including the first one that starts with `prefix`; `found` tells
    // whether it arrived before the timeout.
    std::vector<std::string> readUntil(const std::string& prefix, Ms timeout, bool& found);
    // Every line that arrives within `window` (waits the whole window unless the output
    // ends).
    std::vector<std::string> readFor(Ms window);

    // Waits for the child to end: its exit status, 128 + the signal when a signal ended
    // it, or none on timeout (the child is then left running for the destructor).
    std::optional<int> waitExit(Ms timeout);
    bool exited() const { return exitStatus_.has_value(); }

    // Everything read from standard error so far (drained on every read and wait).
    const std::string& errorText() const { return errorText_; }
    // Every line read from standard output so far, in order.
    const std::vector<std::string>& transcript() const { return transcript_; }

    // A value of /proc/PID/status in kilobytes (e.g. "VmHWM", "VmRSS"); -1 when unknown.
    long statusKb(const std::string& field) const;

private:
    // Polls both output pipes until `deadline`, reading whatever arrives; returns when
    // both have ended, the deadline has passed, or (with `untilLine`) a complete output
    // line is buffered.
    void pump(Clock::time_point deadline, bool untilLine);
    bool takeLine(std::string& line);

    pid_t pid_ = -1;
    int in_ = -1;   // the child's standard input (write end)
    int out_ = -1;  // the child's standard output (read end)
    int err_ = -1;  // the child's standard error (read end)
    std::string outBuffer_;
    std::string errorText_;
    std::vector<std::string> transcript_;
    std::optional<int> exitStatus_;
};
