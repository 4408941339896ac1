// The agent: table ownership, position setters, the time budget and the search thread.
#include "agent/agent.h"

#include <algorithm>

#include "search/search.h"
#include "uci/output.h"

namespace {

// Late in a game without a move count: the clock time that is never spent, and the
// share of the time above it that one move may take.
constexpr int64_t LATE_RESERVE_MS = 1500;
constexpr int64_t LATE_SHARE = 100;

}  // namespace

SearchAgent& SearchAgent::getInstance() {
    static SearchAgent* instance = new SearchAgent();
    return *instance;
}

SearchAgent::SearchAgent() { createHashTable(); }

SearchAgent::~SearchAgent() {
    stopAndWait();
    deleteHashTables();
}

void SearchAgent::createHashTable() {
    hashTables.push_back(new TranspositionTable("DefaultHashTable", uint64_t(hashSize)));
}

TranspositionTable* SearchAgent::getHashTable() const {
    return currentTable < hashTables.size() ? hashTables[currentTable] : nullptr;
}

void SearchAgent::resizeHashTable(int64_t sizeMb) {
    hashSize = sizeMb < 0 ? 0 : sizeMb > 4096 ? 4096 : sizeMb;
    deleteHashTables();
    createHashTable();
}

void SearchAgent::deleteHashTables() {
    delete getHashTable();
    hashTables.clear();
}

bool SearchAgent::hashPut(const Board& b, int score, int d, int ply, int bound, int flag, const Move& move) {
    TranspositionTable* t = getHashTable();
    if (!t) return false;
    t->store(b.getKey(), score, d, ply, bound, flag, move);
    return true;
}

bool SearchAgent::hashGet(const Board& b, int ply, HashData& out) const {
    TranspositionTable* t = getHashTable();
    return t && t->probe(b.getKey(), ply, out);
}

void SearchAgent::newGame() {
    board.setStartPosition();
    game.reset(board);
    if (TranspositionTable* t = getHashTable()) t->clear();
    searchMode = TIME_CONTROL;
    whiteTime = whiteIncrement = blackTime = blackIncrement = 0;
    depth = 5;
    movesToGo = moveTime = 0;
    nodeLimit = mateLimit = 0;
    searchMoves = MoveIterator();
    searchInProgress = false;
}

void SearchAgent::setPositionByFen(const std::string& fen) {
    board.setFen(fen);
    game.reset(board);
}

std::string SearchAgent::setPositionByMoves(const std::string& moves) { return board.loadMoves(moves, &game); }

std::string SearchAgent::playMoves(const std::string& moves) { return board.playMoves(moves, &game); }

// The budget of a clock search. Every figure is held in 64 bits, so no clock, increment,
// move count or move counter that fits an int overflows here.
int SearchAgent::getTimeToThink() const {
    int64_t budget;
    if (searchMode == FIXED_TIME) {
        budget = moveTime;
    } else {
        const bool white = board.sideToMove == WHITE;
        const int64_t clock = white ? whiteTime : blackTime;
        const int64_t inc = white ? whiteIncrement : blackIncrement;
        const int64_t t = clock - 10;
        const int64_t m = 40 - int64_t(board.moveCounter);
        if (movesToGo > 0) {
            // t spread over the moves to go; the last move of a period still keeps a
            // tenth of the clock back for the reply's latency.
            const int64_t divisor = std::max<int64_t>(1, movesToGo + inc);
            budget = std::min(t / divisor, clock - std::max<int64_t>(clock / 10, 10));
        } else if ((m > 8 ? m : m + 5) + inc >= 8) {
            budget = t / ((m > 8 ? m : m + 5) + inc);
        } else {
            // Late in a game without a move count: the game may last hundreds of moves
            // more, and every move costs its reply's latency on top of the budget. The
            // last 1.5 s are never spent (only the 1 ms minimum touches them); of the
            // rest a small share goes to each move, with half of any increment.
            const int64_t reserve = std::clamp<int64_t>(clock, 0, LATE_RESERVE_MS);
            const int64_t rest = clock - reserve;
            budget = std::min(rest, rest / LATE_SHARE + std::max<int64_t>(inc, 0) / 2);
        }
    }
    return int(std::clamp<int64_t>(budget, 1, INT32_MAX));
}

void SearchAgent::startSearch() {
    const int64_t goTime = SimplePVSearch::currentTimeMs();
    if (searchInProgress) {
        sendLine("Search in progress...");
        return;
    }
    if (searchThread.joinable()) searchThread.join();
    searchInProgress = true;
    TranspositionTable* table = getHashTable();
    if (table) table->writeCount = 0;

    // The search takes its own copy of the board and the limits before "go" returns.
    struct Limits {
        int mode, depth, timeToThink;
        int64_t goTime, nodeLimit;
        int mateLimit;
        MoveIterator searchMoves;
    } limits{searchMode, depth,     searchMode == TIME_CONTROL || searchMode == FIXED_TIME ? getTimeToThink() : 0,
             goTime,     nodeLimit, mateLimit,
             searchMoves};
    searchThread = std::thread([this, limits, table, position = board, record = game]() mutable {
        SimplePVSearch search(&position);
        search.searching = &searchInProgress;
        search.table = table;
        search.goTime = limits.goTime;
        search.nodeLimit = limits.nodeLimit;
        search.mateLimit = limits.mateLimit;
        search.searchMoves = limits.searchMoves;
        search.game = &record;
        switch (limits.mode) {
            case FIXED_DEPTH: search.depthLimit = limits.depth; break;
            case TIME_CONTROL:
            case FIXED_TIME:
                search.fixedDepth = false;
                search.timeToThink = limits.timeToThink;
                break;
            case INFINITE: search.infinite = true; break;
            default: search.depthLimit = 5; break;
        }
        search.search();
    });
}

void SearchAgent::stopSearch() { searchInProgress = false; }

void SearchAgent::stopAndWait() {
    searchInProgress = false;
    if (searchThread.joinable()) searchThread.join();
}
