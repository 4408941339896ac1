// The agent: table ownership, position setters, the time budget and the search thread.
#include "agent/agent.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "search/search.h"

namespace {

// The engine's own reply latency on top of the budget, in milliseconds.
constexpr int64_t REPLY_LATENCY_MS = 3;
// Late in a game without a move count: the clock time kept back is LATE_RESERVE_MS plus
// LATE_RESERVE_LATENCIES replies, and a move takes one share of the time above it,
// LATE_SHARES shares and one more for every millisecond of move overhead (130 at a
// 100 ms overhead): the costlier each reply, the slower the clock is spent, so that
// hundreds of moves still fit. With an increment the shares are twice as many: each
// move is paid by the increment, the game runs on far longer, and what is above the
// reserve is spread over more of it.
constexpr int64_t LATE_RESERVE_MS = 1500;
constexpr int64_t LATE_RESERVE_LATENCIES = 10;
constexpr int64_t LATE_SHARES = 30;
// From this move counter on, without a move count, the late rule spends the clock.
constexpr int LATE_MOVE_COUNTER = 38;

// The most of `clock` one move may take: a tenth of it (at least 10 ms) and the move's
// latency always stay.
int64_t clockCap(int64_t clock, int64_t latency) { return clock - std::max<int64_t>(clock / 10, 10) - latency; }

}  // namespace

// Deliberately never deleted: the agent lives until the process ends, so that no
// destructor runs while a search thread may still use it at exit.
SearchAgent& SearchAgent::getInstance() {
    static SearchAgent* instance = new SearchAgent();
    return *instance;
}

SearchAgent::SearchAgent() : strengthRandom{uint64_t(std::chrono::system_clock::now().time_since_epoch().count())} {
    createHashTable();
}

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
    hashSize = sizeMb < 0 ? 0 : sizeMb > MAX_HASH_MB ? MAX_HASH_MB : sizeMb;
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
    board.chess960 = chess960;
    board.setStartPosition();
    game.reset(board);
    if (TranspositionTable* t = getHashTable()) t->clear();
    limits = SearchLimits();
    gameBudgetMs = 0;
    searchInProgress = false;
}

void SearchAgent::setPositionByFen(const std::string& fen) {
    board.setFen(fen, chess960);
    game.reset(board);
}

std::string SearchAgent::setPositionByMoves(const std::string& moves) {
    board.chess960 = chess960;
    return board.loadMoves(moves, &game);
}

std::string SearchAgent::playMoves(const std::string& moves) { return board.playMoves(moves, &game); }

// The budget of a clock search. Every figure is held in 64 bits, so no clock, increment,
// move count or move counter that fits an int overflows here.
int SearchAgent::getTimeToThink() const {
    const SearchLimits& l = limits;
    int64_t budget = INT32_MAX;
    if (l.named.clock) {
        const bool white = board.sideToMove == WHITE;
        const int64_t clock = white ? l.whiteTime : l.blackTime;
        const int64_t inc = white ? l.whiteIncrement : l.blackIncrement;
        const int64_t overhead = moveOverhead;
        const int64_t latency = overhead + REPLY_LATENCY_MS;
        const int64_t t = clock - 10;
        int64_t base;
        if (l.named.movesToGo && l.movesToGo > 0) {
            base = t / l.movesToGo;
        } else if (board.moveCounter < LATE_MOVE_COUNTER) {
            // The moves left: 40 minus the move counter, 5 more from counter 32 on.
            const int64_t m = 40 - int64_t(board.moveCounter);
            base = t / (m > 8 ? m : m + 5);
        } else {
            // The game may last hundreds of moves more, and each costs its latency on
            // top of its budget: a reserve is kept and a share of the rest spent.
            const int64_t reserve = std::min(clock, LATE_RESERVE_MS + LATE_RESERVE_LATENCIES * latency);
            const int64_t shares = (LATE_SHARES + overhead) * (inc > 0 ? 2 : 1);
            base = (clock - reserve) / shares;
        }
        budget = base - overhead;
        if (inc > 0) budget += inc - REPLY_LATENCY_MS;
        // A tenth of the clock always stays; an increment larger than the clock spends
        // at most half of it.
        budget = std::min(budget, clockCap(clock, latency));
        if (inc > clock) budget = std::min(budget, clock / 2 - latency);
    }
    if (l.named.moveTime) budget = std::min<int64_t>(budget, l.moveTime);
    return int(std::clamp<int64_t>(budget, 1, INT32_MAX));
}

int SearchAgent::firstIterationLimit() const {
    if (!limits.named.clock) return FIRST_ITERATION_GRACE_MS;
    const int64_t clock = board.sideToMove == WHITE ? limits.whiteTime : limits.blackTime;
    return int(std::clamp<int64_t>(clockCap(clock, moveOverhead + REPLY_LATENCY_MS), 1, FIRST_ITERATION_GRACE_MS));
}

void SearchAgent::startSearch() {
    const int64_t goTime = SimplePVSearch::currentTimeMs();
    if (searchInProgress) {
        output("Search in progress...");
        return;
    }
    if (searchThread.joinable()) searchThread.join();
    searchInProgress = true;
    pondering = limits.ponder;
    ponderHitTime = 0;
    TranspositionTable* table = getHashTable();
    if (table) table->writeCount = 0;

    // The search takes its own copy of the board and the limits before "go" returns.
    SearchLimits copy = limits;
    copy.goTime = goTime;
    const int budget = copy.timed() ? getTimeToThink() : 0;
    const int firstIteration = firstIterationLimit();
    const int lines = multiPv;
    const bool showPonderMove = ponder;
    SimplePVSearch::Tablebases tables;
    tables.pieces = std::min(syzygyProbeLimit, tablebase::largest());
    tables.probeDepth = syzygyProbeDepth;
    tables.fiftyMoveRule = syzygy50MoveRule;
    tables.showHits = tablebase::largest() > 0;
    const bool wdl = showWdl;
    const std::optional<StrengthLevel> level =
        limitStrength ? std::optional<StrengthLevel>(strengthLevel(elo)) : std::nullopt;
    const uint64_t seed = limitStrength ? strengthRandom.next() : 0;
    gameBudgetMs = std::max<int64_t>(gameBudgetMs, budget);
    const int64_t clockBudget = gameBudgetMs;
    searchThread = std::thread([this, copy, budget, firstIteration, table, lines, showPonderMove, tables, wdl, level,
                                seed, clockBudget, sink = output, position = board, record = game]() mutable {
        SimplePVSearch search(&position);
        search.output = sink;
        search.clock.searching = &searchInProgress;
        search.clock.ponderHit = &ponderHitTime;
        search.table = table;
        search.game = &record;
        search.multiPv = lines;
        search.showPonderMove = showPonderMove;
        search.tablebases = tables;
        search.showWdl = wdl;
        search.setLimits(copy, budget, firstIteration);
        if (level) search.limitStrength(*level, seed, clockBudget);
        search.search();
    });
}

void SearchAgent::stopSearch() { searchInProgress = false; }

void SearchAgent::ponderHit() {
    if (!pondering || !searchInProgress) return;
    pondering = false;
    // Never 0, which means "not yet".
    ponderHitTime = std::max<int64_t>(SimplePVSearch::currentTimeMs(), 1);
}

void SearchAgent::stopAndWait() {
    searchInProgress = false;
    if (searchThread.joinable()) searchThread.join();
}

tablebase::Found SearchAgent::setTablebasePath(const std::string& path) {
    stopAndWait();
    return tablebase::setPath(path);
}
