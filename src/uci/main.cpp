// Entry point: the UCI engine, or one of the command-line modes "perft" and "bench".
#include <cstdio>
#include <iostream>
#include <string>

#include "agent/agent.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "uci/bench.h"
#include "uci/linequeue.h"
#include "uci/output.h"
#include "uci/uci.h"

// Runs one perft or bench and returns its result as the exit code, or drives the command loop
// until it ends. The random generator and Zobrist keys are prepared before either path, and
// options, search and tables are released in that order afterwards.
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(false);

    seedRandom();
    initZobristKeys();

    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "perft" || mode == "bench") {
        std::string rest;
        // A FEN holds blanks, so its pieces, arguments 3 onward, are joined again.
        for (int i = 3; i < argc; ++i) {
            if (i > 3) rest += ' ';
            rest += argv[i];
        }
        return mode == "perft" ? runPerft(argc > 2 ? argv[2] : "", rest) : runBench(argc > 2 ? argv[2] : "");
    }

    SearchAgent& agent = SearchAgent::getInstance();
    Uci& uci = Uci::getInstance();
    uci.setOptions(makeDefaultOptions());
    sendLine(engineBanner());
    uci.loop(commandInput());

    uci.clearOptions();
    agent.stopAndWait();
    agent.deleteHashTables();
    return 0;
}
