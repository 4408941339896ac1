// The agent: table ownership, position setters, the time budget and the search thread.
#include "agent/agent.h"

#include "search/search.h"
#include "uci/output.h"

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

int SearchAgent::getTimeToThink() const {
    int budget;
    if (searchMode == FIXED_TIME) {
        budget = moveTime;
    } else {
        const bool white = board.sideToMove == WHITE;
        const int64_t t = int64_t(white ? whiteTime : blackTime) - 10;
        const int64_t inc = white ? whiteIncrement : blackIncrement;
        int64_t divisor;
        if (movesToGo > 0) {
            divisor = movesToGo + inc;
        } else {
            // Without a move count the divisor never falls below 8, so no move spends
            // more than an eighth of the clock, late in a game included.
            const int64_t m = 40 - int64_t(board.moveCounter);
            divisor = (m > 8 ? m : m + 5) + inc;
            if (divisor < 8) divisor = 8;
        }
        if (divisor < 1) divisor = 1;
        const int64_t q = t / divisor;
        budget = q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int(q);
    }
    return budget < 1 ? 1 : budget;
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
    } limits{searchMode, depth, searchMode == TIME_CONTROL || searchMode == FIXED_TIME ? getTimeToThink() : 0,
             goTime,     nodeLimit, mateLimit, searchMoves};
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
