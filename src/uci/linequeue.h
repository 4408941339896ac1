// Command lines handed over by another thread, read by the command loop as an input
// stream: a browser's messages and node's input events reach the WebAssembly build this
// way. The reader waits while no line is queued; after close() it reads the queued lines
// and then the end of input.
#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <streambuf>
#include <string>

class LineQueue : public std::streambuf {
public:
    // Queues one line; its end of line is added here.
    void push(const std::string& line);
    // No more lines come.
    void close();

protected:
    int_type underflow() override;

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool closed = false;
    // The line the reader is reading.
    std::string current;
};

// Where the command loop reads: standard input natively; in the WebAssembly build, the
// lines its JavaScript host pushes through tessaryn_input() and tessaryn_end_input().
std::istream& commandInput();
