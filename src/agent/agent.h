// The one search agent: the position of the next search, the limits of the last "go",
// the transposition table, the searching flag and the search thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/gamerecord.h"
#include "search/limits.h"
#include "search/linesink.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/tt.h"

// The largest table in megabytes, the "Hash" maximum: a WebAssembly build's memory ends
// at 2 GB (flags.mk), and a table's size is a power of two.
#ifdef __EMSCRIPTEN__
inline constexpr int MAX_HASH_MB = 1024;
#else
inline constexpr int MAX_HASH_MB = 4096;
#endif

class SearchAgent {
public:
    using HashData = ::HashData;

    static SearchAgent& getInstance();

    SearchAgent();
    ~SearchAgent();
    SearchAgent(const SearchAgent&) = delete;
    SearchAgent& operator=(const SearchAgent&) = delete;

    Board board;
    std::atomic<bool> searchInProgress{false};
    int64_t hashSize = 64;
    // "Threads": stored and never read; the engine searches on one thread whatever it says.
    int threadCount = 1;
    // The limits of the last "go": the clocks, depth, moves to go, movetime and the rest.
    SearchLimits limits;
    // Milliseconds every move costs outside the engine ("Move Overhead"), read when a
    // search starts.
    int moveOverhead = 0;
    // Whether "bestmove" names the expected reply ("Ponder"), and how many best lines a
    // search finds ("MultiPV"); read when a search starts.
    bool ponder = false;
    int multiPv = 1;
    // Chess960 rules ("UCI_Chess960"): read by the position setters and newGame(), for
    // how they read the FEN and the moves; the board keeps them, and every search's copy
    // of it, for how moves are written.
    bool chess960 = false;
    // Syzygy tables ("SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit"), read
    // when a search starts; the folders are set with setTablebasePath().
    int syzygyProbeDepth = 1;
    bool syzygy50MoveRule = true;
    int syzygyProbeLimit = 7;
    // Whether scores carry win/draw/loss chances ("UCI_ShowWDL"), read when a search
    // starts.
    bool showWdl = false;
    // A weaker player ("UCI_LimitStrength" and the level "UCI_Elo"), read when a search
    // starts; each of its searches draws its moves from a seed of `strengthRandom`,
    // which starts from the clock, so that no two runs play alike.
    bool limitStrength = false;
    int elo = STRENGTH_DEFAULT_ELO;
    StrengthRandom strengthRandom;
    // The largest time budget of a timed search since the game began: the clock a level
    // plays at (its nodes follow the time control, not each move's share of it).
    int64_t gameBudgetMs = 0;
    // When the opponent played the move a "go ponder" search expected, 0 before that:
    // written by ponderHit(), read by the search. `pondering` says whether the running
    // search still ponders.
    std::atomic<int64_t> ponderHitTime{0};
    bool pondering = false;
    // The game from the position "position" gave up to `board`.
    GameRecord game{board};
    // A list of tables that only ever holds the one in use (`currentTable`): the
    // engine's table interface has the list, and nothing here needs more than one.
    uint64_t currentTable = 0;
    std::vector<TranspositionTable*> hashTables;
    // Where "Search in progress..." goes, and every line of the searches it starts.
    LineSink output = dropLine;

    void createHashTable();
    TranspositionTable* getHashTable() const;
    // Replaces the table in use by a new one of `sizeMb` (kept within 0..MAX_HASH_MB).
    void resizeHashTable(int64_t sizeMb);
    void deleteHashTables();
    bool hashPut(const Board& b, int score, int depth, int ply, int bound, int flag, const Move& move);
    bool hashGet(const Board& b, int ply, HashData& out) const;

    void newGame();
    // These three read the position under the rules `chess960` gives.
    void setPositionByFen(const std::string& fen);
    // The start position and then the moves; returns the token that ended the list
    // (empty when every move was played).
    std::string setPositionByMoves(const std::string& moves);
    // The moves played on the present position, as setPositionByMoves() plays them.
    std::string playMoves(const std::string& moves);
    // Time budget in milliseconds of a timed search for the side to move (at least 1):
    // the clock's budget, the movetime, or the earlier of the two.
    int getTimeToThink() const;
    // The longest the first iteration of the next search may run, in milliseconds.
    int firstIterationLimit() const;

    // Starts a search with the present limits on its own thread, after joining a
    // finished one; answers "Search in progress..." while one really runs.
    void startSearch();
    // Clears the searching flag; the search writes its result and ends.
    void stopSearch();
    // The opponent played the expected move: a pondering search becomes the search of
    // its "go" line without "ponder", its deadlines counted from now. Does nothing when
    // no search ponders.
    void ponderHit();
    // Stops a running search and waits until its thread has ended.
    void stopAndWait();
    // Stops a running search, then reads the tables of the folders in `path` (see
    // tablebase::setPath()); returns how many files were found and the largest table.
    tablebase::Found setTablebasePath(const std::string& path);

private:
    std::thread searchThread;
};
