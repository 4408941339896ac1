// Fuzz target: the command loop on a whole script. The input is cut into lines and
// lightly rewritten so that every input runs in milliseconds:
//   - in a "go" line every number becomes at most 3 when it follows "depth" and at most
//     50 otherwise (times in milliseconds, moves to go), so searches stay shallow and
//     short whatever mode the line selects;
//   - in a "setoption" line every number becomes at most 4, so tables stay small;
//   - a "test" line (a benchmark of several seconds) becomes "none".
// Each script runs after 'setoption name Hash value 1' and "ucinewgame" (a fresh small
// table, the start position and reset limits) and is followed by "quit", which stops
// and joins any search still running; the target then checks that no thread was left
// behind. The engine's standard output goes to /dev/null unless TESSARYN_FUZZ_OUTPUT
// is set.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "agent/agent.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "uci/uci.h"

namespace {

std::string firstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Every run of digits replaced by its value capped at cap(text before the run).
template <class Cap>
std::string capNumbers(const std::string& line, Cap cap) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            out += line[i++];
            continue;
        }
        size_t j = i;
        unsigned long long value = 0;
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) {
            if (value < 1000000) value = value * 10 + unsigned(line[j] - '0');
            ++j;
        }
        const unsigned long long limit = cap(out);
        out += std::to_string(value < limit ? value : limit);
        i = j;
    }
    return out;
}

std::string rewrite(const std::string& line) {
    const std::string word = firstWord(line);
    if (word == "go")
        return capNumbers(line, [](const std::string& before) {
            return endsWith(before, "depth ") || endsWith(before, "depth") ? 3ULL : 50ULL;
        });
    if (word == "setoption") return capNumbers(line, [](const std::string&) { return 4ULL; });
    if (word == "test") return "none";
    return line;
}

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("TESSARYN_FUZZ_OUTPUT")) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            close(devNull);
        }
    }
    seedRandom();
    initZobristKeys();
    SearchAgent::getInstance();
    Uci::getInstance().setOptions(makeDefaultOptions());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int baseThreads = threadCount();

    std::string script = "setoption name Hash value 1\nucinewgame\n";
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        script += rewrite(text.substr(start, end - start));
        script += '\n';
        start = end + 1;
    }
    script += "quit\n";

    std::istringstream in(script);
    Uci::getInstance().loop(in);

    SearchAgent& agent = SearchAgent::getInstance();
    if (agent.searchInProgress) {
        std::fputs("search still flagged as running after quit\n", stderr);
        std::abort();
    }
    // A joined thread can still be counted for a moment while the kernel finishes its
    // exit; only one that stays is a leak.
    int threads = threadCount();
    for (int tries = 0; threads != baseThreads && tries < 200; ++tries) {
        usleep(5000);
        threads = threadCount();
    }
    if (threads != baseThreads) {
        std::fputs("a search thread outlived quit\n", stderr);
        std::abort();
    }
    return 0;
}
