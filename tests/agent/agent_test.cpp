// The search agent in-process: the time budget, the reset of "ucinewgame", the rules
// positions are read under, and the table access with a table and after it is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../board/test_support.h"
#include "agent/agent.h"

namespace {

// An agent with the smallest table (the constructor's 64 MB one is replaced).
class AgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureKeys(); }
    void SetUp() override { agent.resizeHashTable(0); }

    // A clock line for the side to move, as "go wtime ... btime ..." gives it.
    void setClock(int wtime, int btime, int winc, int binc, int movesToGo) {
        SearchLimits& l = agent.limits;
        l = SearchLimits();
        l.named.clock = true;
        l.whiteTime = wtime;
        l.blackTime = btime;
        l.whiteIncrement = winc;
        l.blackIncrement = binc;
        l.named.movesToGo = movesToGo != 0;
        l.movesToGo = movesToGo;
    }
    // White to move at the given move counter (the FEN's full-move number).
    void setMoveCounter(int counter) {
        agent.setPositionByFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 " + std::to_string(counter));
        ASSERT_EQ(agent.board.moveCounter, counter);
    }

    // The start position under either rules, then the moves.
    static Board positionAfterMoves(bool chess960, const std::vector<std::string>& moves) {
        Board b = boardFromFen(startFen, chess960);
        for (const std::string& m : moves) EXPECT_TRUE(playIfLegal(b, m)) << m;
        return b;
    }

    SearchAgent agent;
};

TEST_F(AgentTest, ClockBudgets) {
    const struct {
        const char* name;
        const char* moves;  // played from the start position
        int counter;        // or 0: the moves decide the counter
        int wtime, btime, winc, binc, movesToGo, overhead;
        int expected;
    } cases[] = {
        {"move 1", "", 1, 60000, 60000, 0, 0, 0, 0, 1538},                 // 59990 / 39
        {"move 33", "", 33, 60000, 60000, 0, 0, 0, 0, 4999},               // 59990 / (45 - 33)
        {"movestogo 20", "", 1, 60000, 60000, 0, 0, 20, 0, 2999},          // 59990 / 20
        {"increment 1000", "", 1, 60000, 60000, 1000, 0, 0, 0, 2535},      // 1538 + 1000 - 3
        {"increment 2000", "", 1, 60000, 60000, 2000, 0, 0, 0, 3535},      // 1538 + 2000 - 3
        {"black's clock", "e2e4", 0, 1000, 60000, 0, 0, 0, 0, 1578},       // 59990 / 38
        {"black's increment", "e2e4", 0, 60000, 60000, 0, 2, 0, 0, 1577},  // 1578 + 2 - 3
        {"white's increment unused by black", "e2e4", 0, 60000, 60000, 900, 0, 0, 0, 1578},
        {"move overhead", "", 1, 60000, 60000, 0, 0, 0, 100, 1438},  // 1538 - 100
        {"move overhead and increment", "", 1, 60000, 60000, 1000, 0, 0, 100, 2435},
        {"increment above the clock", "", 1, 500, 60000, 1000, 0, 0, 0, 247},  // 500 / 2 - 3
        {"movestogo 1", "", 1, 5010, 60000, 0, 0, 1, 0, 4506},                 // a tenth and 3 ms kept
        {"movestogo 1, overhead", "", 1, 5010, 60000, 0, 0, 1, 100, 4406},
        {"movestogo 1, 50 ms", "", 1, 50, 60000, 0, 0, 1, 0, 37},  // 10 ms and 3 ms kept
        {"movestogo 1, 12 ms", "", 1, 12, 60000, 0, 0, 1, 0, 1},
        {"movestogo 2", "", 1, 5010, 60000, 0, 0, 2, 0, 2500},
        {"move 37, divisor 8", "", 37, 8010, 8010, 0, 0, 0, 0, 1000},            // 8000 / (45 - 37)
        {"move 38, late", "", 38, 60000, 60000, 0, 0, 0, 0, 1949},               // (60000 - 1530) / 30
        {"move 38, late, increment", "", 38, 60000, 60000, 100, 0, 0, 0, 1071},  // 58470 / 60 + 100 - 3
        {"move 38, late, overhead", "", 38, 60000, 60000, 0, 0, 0, 100, 342},    // (60000 - 2530) / 130 - 100
        {"move 500, late", "", 500, 4530, 4530, 0, 0, 0, 0, 100},                // (4530 - 1530) / 30
        {"late, inside the reserve", "", 38, 1530, 1530, 0, 0, 0, 0, 1},
        {"late, movestogo", "", 60, 5010, 5010, 0, 0, 10, 0, 500},  // 5000 / 10
        {"10 ms left", "", 1, 10, 60000, 0, 0, 0, 0, 1},
        {"5 ms left", "", 1, 5, 60000, 0, 0, 0, 0, 1},
        {"nothing left", "", 1, 0, 60000, 0, 0, 0, 0, 1},
        {"11 ms left", "", 1, 11, 60000, 0, 0, 0, 0, 1},
        {"huge clock", "", 1, 2000000000, 2000000000, 0, 0, 0, 0, 51282051},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.counter > 0)
            setMoveCounter(c.counter);
        else
            agent.setPositionByMoves(c.moves);
        setClock(c.wtime, c.btime, c.winc, c.binc, c.movesToGo);
        agent.moveOverhead = c.overhead;
        EXPECT_EQ(agent.getTimeToThink(), c.expected);
    }
}

// A movetime beside a clock: the earlier deadline counts; a moves-to-go that the line
// does not name is not used.
TEST_F(AgentTest, LimitsOfTheLineOnly) {
    setMoveCounter(1);
    setClock(60000, 60000, 0, 0, 0);
    agent.limits.named.moveTime = true;
    for (const auto& [moveTime, expected] : {std::pair{500, 500}, {5000, 1538}, {0, 1}}) {
        agent.limits.moveTime = moveTime;
        EXPECT_EQ(agent.getTimeToThink(), expected) << moveTime;
    }
    agent.limits.named.clock = false;
    for (int moveTime : {1, 500, 2500, 100000}) {
        agent.limits.moveTime = moveTime;
        EXPECT_EQ(agent.getTimeToThink(), moveTime) << "the movetime alone";
    }

    setClock(60000, 60000, 0, 0, 20);
    agent.limits.named.movesToGo = false;
    EXPECT_EQ(agent.getTimeToThink(), 1538) << "a moves-to-go of an earlier line";
}

// Late in a game without a move count (from move counter 38) the last 1.5 s and ten
// replies of the clock are never spent except through the 1 ms minimum, and a move
// takes a thirtieth of the time above them without a move overhead, one share more for
// every millisecond of overhead, and twice as many shares with an increment.
TEST_F(AgentTest, LateBudgetsKeepAReserve) {
    for (int counter : {38, 39, 45, 137, 300, 100000}) {
        setMoveCounter(counter);
        for (const auto& [overhead, share] : {std::pair{0, 30}, {100, 130}}) {
            const int reserve = 1500 + 10 * (overhead + 3);
            for (int wtime : {0, 9, 10, 17, 1000, reserve - 1, reserve, reserve + share - 1, reserve + share, 60000}) {
                SCOPED_TRACE("counter " + std::to_string(counter) + " wtime " + std::to_string(wtime) + " overhead " +
                             std::to_string(overhead));
                setClock(wtime, 60000, 0, 0, 0);
                agent.moveOverhead = overhead;
                EXPECT_EQ(agent.getTimeToThink(), std::max(1, std::max(0, wtime - reserve) / share - overhead));
            }
        }
    }
}

// The first iteration may run 1 s, or less when the clock holds less: never past the
// tenth of the clock that stays.
TEST_F(AgentTest, FirstIterationLimit) {
    setMoveCounter(1);
    agent.limits = SearchLimits();
    EXPECT_EQ(agent.firstIterationLimit(), 1000) << "no clock";
    for (const auto& [clock, overhead, expected] :
         {std::tuple{60000, 0, 1000}, {500, 0, 447}, {500, 100, 347}, {20, 0, 7}, {5, 0, 1}, {0, 0, 1}}) {
        setClock(clock, 60000, 0, 0, 0);
        agent.moveOverhead = overhead;
        EXPECT_EQ(agent.firstIterationLimit(), expected) << clock << " ms, overhead " << overhead;
    }
}

// No clock, increment, move count, move counter or move overhead that fits an int (the
// option keeps the overhead within 0..5000) overflows the budget, which is always at
// least 1 ms and leaves a tenth of the clock (when the clock is above 11 ms).
TEST_F(AgentTest, ExtremeLimitsGiveABudgetWithinTheClock) {
    const int values[] = {INT_MIN, -100000, -11, -1, 0, 1, 11, 100000, INT_MAX};
    for (int counter : {INT_MIN, -5, 0, 1, 37, 38, 45, INT_MAX}) {
        agent.board.moveCounter = counter;
        for (int wtime : values)
            for (int winc : values)
                for (int movesToGo : values)
                    for (int overhead : {0, 5000}) {
                        SCOPED_TRACE("counter " + std::to_string(counter) + " wtime " + std::to_string(wtime) +
                                     " winc " + std::to_string(winc) + " movestogo " + std::to_string(movesToGo) +
                                     " overhead " + std::to_string(overhead));
                        setClock(wtime, 60000, winc, 0, movesToGo);
                        agent.moveOverhead = overhead;
                        const int budget = agent.getTimeToThink();
                        EXPECT_GE(budget, 1);
                        EXPECT_LE(budget, std::max<int64_t>(1, int64_t(wtime) - std::max(wtime / 10, 10)));
                    }
    }
}

// A game between two clocks that each pay the budget of every move plus `latency` ms
// (the reply's overhead and the GUI's), with the increment added after each move and,
// with a period of `periodMoves` moves, "movestogo" counting down and the clock refilled
// after the period's last move. Returns the plies played before a clock reached zero,
// or `limit` when none did.
int survivedPlies(SearchAgent& agent, int clockMs, int incMs, int periodMoves, int latency, int overhead, int limit) {
    int clock[2] = {clockMs, clockMs};
    agent.moveOverhead = overhead;
    for (int ply = 0; ply < limit; ++ply) {
        const int side = ply % 2;
        const int movesMade = ply / 2;  // by this side, before this move
        agent.board.setFen(std::string("4k3/8/8/8/8/8/8/4K3 ") + (side == 0 ? "w" : "b") + " - - 0 " +
                           std::to_string(ply + 1));
        SearchLimits& l = agent.limits;
        l.named.clock = true;
        l.whiteTime = clock[0];
        l.blackTime = clock[1];
        l.whiteIncrement = l.blackIncrement = incMs;
        l.movesToGo = periodMoves > 0 ? periodMoves - movesMade % periodMoves : 0;
        l.named.movesToGo = periodMoves > 0;
        clock[side] -= agent.getTimeToThink() + latency;
        if (clock[side] <= 0) return ply;
        clock[side] += incMs;
        if (periodMoves > 0 && l.movesToGo == 1) clock[side] += clockMs;
    }
    return limit;
}

// Long games keep a clock above zero for far more plies than tournament games last:
// sudden death at 1, 2, 5 and 60 s, with a move overhead of 100 ms and that much real
// latency, with an increment and with a moves-per-period clock.
TEST_F(AgentTest, LongGamesKeepAClock) {
    const struct {
        int clockMs, incMs, periodMoves, latency, overhead;
        int plies;  // that must be survived
    } cases[] = {
        {1000, 0, 0, 2, 0, 200},       {2000, 0, 0, 3, 0, 300},      {5000, 0, 0, 3, 0, 400},
        {60000, 0, 0, 3, 0, 1000},     {60000, 0, 0, 103, 100, 300}, {180000, 0, 0, 103, 100, 300},
        {10000, 100, 0, 3, 0, 5000},   {1000, 10, 0, 3, 0, 5000},    {5000, 0, 40, 3, 0, 5000},
        {5000, 0, 40, 103, 100, 5000},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.clockMs) + "+" + std::to_string(c.incMs) + " period " +
                                 std::to_string(c.periodMoves) + " latency " + std::to_string(c.latency) +
                                 " overhead " + std::to_string(c.overhead);
        SCOPED_TRACE(name);
        const int survived = survivedPlies(agent, c.clockMs, c.incMs, c.periodMoves, c.latency, c.overhead, 5000);
        std::printf("[ survival ] %s ms: %d plies\n", name.c_str(), survived);
        EXPECT_GE(survived, c.plies);
    }
}


TEST_F(AgentTest, NewGameResetsTheLimitsAndKeepsTheOptions) {
    agent.resizeHashTable(1);
    agent.threadCount = 4;
    agent.setPositionByMoves("e2e4 e7e5 g1f3");
    setClock(1000, 2000, 30, 40, 12);
    agent.limits.depth = 9;
    agent.limits.moveTime = 777;
    agent.limits.named.moveTime = true;
    agent.limits.nodes = 5000;
    agent.moveOverhead = 30;
    const Board stored = agent.board;
    ASSERT_TRUE(agent.hashPut(stored, 55, 3, 0, 20000, EXACT, Move(sq("e2"), sq("e4"), NO_PIECE, 0)));
    TranspositionTable* table = agent.getHashTable();

    agent.newGame();

    EXPECT_TRUE(sameBoard(agent.board, Board()));
    const SearchLimits& l = agent.limits;
    EXPECT_FALSE(l.timed());
    EXPECT_EQ(l.whiteTime, 0);
    EXPECT_EQ(l.blackTime, 0);
    EXPECT_EQ(l.whiteIncrement, 0);
    EXPECT_EQ(l.blackIncrement, 0);
    EXPECT_EQ(l.depth, 5);
    EXPECT_EQ(l.movesToGo, 0);
    EXPECT_EQ(l.moveTime, 0);
    EXPECT_EQ(l.nodes, 0);
    EXPECT_EQ(agent.moveOverhead, 30) << "an option, kept";
    EXPECT_FALSE(agent.searchInProgress);
    EXPECT_EQ(agent.hashSize, 1);
    EXPECT_EQ(agent.threadCount, 4);
    EXPECT_EQ(agent.getHashTable(), table);
    SearchAgent::HashData data{};
    EXPECT_FALSE(agent.hashGet(stored, 0, data)) << "the table is emptied";
}

// "UCI_Chess960" is read by the position setters and by "ucinewgame": each reads its
// position under the rules set then, and the board keeps them until the next one.
TEST_F(AgentTest, PositionsReadUnderTheRulesOfTheirTime) {
    const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1";
    agent.chess960 = true;
    agent.setPositionByFen(fen);
    EXPECT_TRUE(sameBoard(agent.board, boardFromFen(fen, true)));
    agent.chess960 = false;
    EXPECT_TRUE(agent.board.chess960) << "kept until the next position";
    agent.setPositionByFen(fen);
    EXPECT_TRUE(sameBoard(agent.board, boardFromFen(fen)));
    agent.chess960 = true;
    EXPECT_EQ(agent.setPositionByMoves("e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1"), "");
    EXPECT_TRUE(
        sameBoard(agent.board, positionAfterMoves(true, {"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1h1"})));
    agent.newGame();
    EXPECT_TRUE(sameBoard(agent.board, boardFromFen(startFen, true)));
    agent.chess960 = false;
    agent.newGame();
    EXPECT_TRUE(sameBoard(agent.board, Board()));
}

// What is stored is found again until a resize ("Hash") replaces the table by an empty
// one of the new size. Once the table is deleted, as the engine deletes it on "quit",
// there is none: a store is refused and a probe finds nothing (and the agent's
// destructor has nothing left to delete).
TEST_F(AgentTest, TableAccessWithAndWithoutATable) {
    agent.resizeHashTable(1);
    const Board b;
    const Move move(sq("g1"), sq("f3"), NO_PIECE, 0);
    SearchAgent::HashData data{};
    ASSERT_TRUE(agent.hashPut(b, 42, 4, 0, 20000, LOWER_BOUND, move));
    ASSERT_TRUE(agent.hashGet(b, 0, data));
    EXPECT_EQ(data.score, 42);
    EXPECT_EQ(data.depth, 4);
    EXPECT_EQ(data.flag, LOWER_BOUND);
    EXPECT_TRUE(data.move.sameAs(move));

    agent.resizeHashTable(2);
    EXPECT_EQ(agent.hashSize, 2);
    ASSERT_NE(agent.getHashTable(), nullptr);
    EXPECT_EQ(agent.getHashTable()->sizeMb, 2u);
    EXPECT_FALSE(agent.hashGet(b, 0, data)) << "a new table after a resize";
    ASSERT_TRUE(agent.hashPut(b, 42, 4, 0, 20000, LOWER_BOUND, move));

    agent.deleteHashTables();
    EXPECT_EQ(agent.getHashTable(), nullptr);
    EXPECT_FALSE(agent.hashPut(b, 7, 9, 0, 20000, EXACT, move));
    EXPECT_FALSE(agent.hashGet(b, 0, data));
}

// The lines of the agent's sink; the command thread and the search thread both write.
std::mutex sinkMutex;
std::vector<std::string> sinkLines;
void collectLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    sinkLines.push_back(line);
}

// The agent's own answer and every line of the search it starts go to the sink it was
// given. A depth-1 "go infinite" waits for "stop", so the second "go" finds it running.
TEST_F(AgentTest, LinesGoToTheSinkItWasGiven) {
    sinkLines.clear();
    agent.output = collectLine;
    agent.limits = SearchLimits();
    agent.limits.named.depth = true;
    agent.limits.depth = 1;
    agent.limits.infinite = true;
    agent.startSearch();
    agent.startSearch();
    agent.stopAndWait();
    const std::vector<std::string> lines = sinkLines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Search in progress..."), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info depth 1"), 1);
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    EXPECT_TRUE(isLegalMove(Board(), lines.back().substr(9))) << lines.back();
}

}  // namespace

namespace {

// A level plays at the clock of its game: the largest budget of the game's timed
// searches, kept through shorter ones and reset by a new game; untimed searches leave it.
TEST_F(AgentTest, LevelsFollowTheGamesClock) {
    agent.limitStrength = true;
    agent.elo = 800;
    setMoveCounter(1);
    const auto play = [&](int clockMs) {
        setClock(clockMs, clockMs, 0, 0, 0);
        agent.startSearch();
        agent.stopAndWait();
    };
    play(8000);
    const int64_t long_ = agent.gameBudgetMs;
    EXPECT_EQ(long_, (8000 - 10) / 39) << "the budget of move 1 at 8 s";
    play(2000);
    EXPECT_EQ(agent.gameBudgetMs, long_);
    agent.limits = SearchLimits::toDepth(2);
    agent.startSearch();
    agent.stopAndWait();
    EXPECT_EQ(agent.gameBudgetMs, long_);
    agent.newGame();
    EXPECT_EQ(agent.gameBudgetMs, 0);
}

}  // namespace
