// The queue of command lines that the WebAssembly build's host fills from another thread:
// the reader waits for each line, reads them in order as whole lines (a line with an end
// of line inside is two), and reads the end of input only once the queued lines are read.
#include "uci/linequeue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <istream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> readAll(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LineQueue, ReaderWaitsForLinesPushedByAnotherThread) {
    LineQueue queue;
    std::istream in(&queue);
    std::thread host([&] {
        for (const char* line : {"uci", "", "position startpos moves e2e4\ne7e5", "go depth 3"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            queue.push(line);
        }
        queue.close();
    });
    const std::vector<std::string> lines = readAll(in);
    host.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"uci", "", "position startpos moves e2e4", "e7e5", "go depth 3"}));
    EXPECT_TRUE(in.eof());
}

TEST(LineQueue, LinesQueuedBeforeTheEndAreReadFirst) {
    LineQueue queue;
    queue.push("isready");
    queue.push("quit");
    queue.close();
    std::istream in(&queue);
    EXPECT_EQ(readAll(in), (std::vector<std::string>{"isready", "quit"}));
    // The end stays the end.
    std::string line;
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
