// The UCI front end: reading command lines, dispatching them, and the handlers.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "uci/option.h"

enum UciCommand : int {
    CMD_NONE = 0,
    CMD_QUIT = 1,
    CMD_UCI = 2,
    CMD_UCINEWGAME = 3,
    CMD_ISREADY = 4,
    CMD_POSITION = 5,
    CMD_SETOPTION = 6,
    CMD_GO = 7,
    CMD_STOP = 8,
    CMD_TEST = 9,
    CMD_UNKNOWN = 10,
    CMD_PONDERHIT = 11,
    CMD_BENCH = 12,
    CMD_PERFT = 13,
};
constexpr int COMMAND_COUNT = 14;

extern const char* const commandNames[COMMAND_COUNT];
extern const char* const engineName;
extern const char* const engineAuthor;
extern const char* const engineVersion;
std::string engineBanner();

class Uci {
public:
    static Uci& getInstance();

    // Hands the agent the writer of standard output, for its own lines and those of
    // its searches.
    Uci();

    int command = CMD_UNKNOWN;
    std::string line;
    std::vector<UciOption*> options;

    int readCommand(std::istream& in);
    void executeCommand();
    static void send(const std::string& text);

    // Reads and runs commands until "quit" or the end of input.
    void loop(std::istream& in);

    void setOptions(const std::vector<UciOption*>& list) { options = list; }
    void clearOptions();
    // The option of that name, matched without regard to case; -1 when there is none.
    int findOption(const std::string& name) const;
    UciOption getOption(const std::string& name) const { return *options[size_t(findOption(name))]; }

    void uci();
    void position();
    void go();
    void stop();
    void ponderHit();
    void quit();
    void uciNewGame();
    void setOption();
    void test();
    // "bench [depth]" and "perft <depth> [fen]": what the command-line modes write,
    // after a running search has ended.
    void bench();
    void perft();
};

// Processors online, at most 8; 1 when the system cannot tell.
int cpuCount();
// The largest "Move Overhead" in milliseconds.
constexpr int MAX_MOVE_OVERHEAD = 5000;
// The largest "MultiPV".
constexpr int MAX_MULTI_PV = 256;
// The ranges of "SyzygyProbeDepth" and "SyzygyProbeLimit" (the tables hold up to 7 pieces).
constexpr int MAX_SYZYGY_PROBE_DEPTH = 100;
constexpr int MAX_SYZYGY_PIECES = 7;
// The options the engine offers: Hash, Threads, Clear Hash, Move Overhead, Ponder,
// MultiPV, UCI_Chess960, the four Syzygy options when the build has the tables'
// library, and UCI_ShowWDL.
std::vector<UciOption*> makeDefaultOptions();
