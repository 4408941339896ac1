// The search agent in-process: the time budget, the reset of "ucinewgame", and the
// table access when no table is in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "../board/test_support.h"
#include "agent/agent.h"

namespace {

// An agent with the smallest table (the constructor's 64 MB one is replaced).
class AgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureKeys(); }
    void SetUp() override { agent.resizeHashTable(0); }

    void setClock(int wtime, int btime, int winc, int binc, int movesToGo) {
        agent.searchMode = TIME_CONTROL;
        agent.whiteTime = wtime;
        agent.blackTime = btime;
        agent.whiteIncrement = winc;
        agent.blackIncrement = binc;
        agent.movesToGo = movesToGo;
    }
    // White to move at the given move counter (the FEN's full-move number).
    void setMoveCounter(int counter) {
        agent.setPositionByFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 " + std::to_string(counter));
        ASSERT_EQ(agent.board.moveCounter, counter);
    }

    SearchAgent agent;
};

TEST_F(AgentTest, ClockBudgets) {
    const struct {
        const char* name;
        const char* moves;  // played from the start position
        int counter;        // or 0: the moves decide the counter
        int wtime, btime, winc, binc, movesToGo;
        int expected;
    } cases[] = {
        {"move 1", "", 1, 60000, 60000, 0, 0, 0, 1538},                 // 59990 / 39
        {"move 33", "", 33, 60000, 60000, 0, 0, 0, 4999},               // 59990 / (45 - 33)
        {"movestogo 20", "", 1, 60000, 60000, 0, 0, 20, 2999},          // 59990 / 20
        {"increment 1000", "", 1, 60000, 60000, 1000, 0, 0, 57},        // 59990 / (39 + 1000)
        {"increment 2000", "", 1, 60000, 60000, 2000, 0, 0, 29},        // 59990 / (39 + 2000)
        {"black's clock", "e2e4", 0, 1000, 60000, 0, 0, 0, 1578},       // 59990 / 38
        {"black's increment", "e2e4", 0, 60000, 60000, 0, 2, 0, 1499},  // 59990 / (38 + 2)
        {"movestogo 1", "", 1, 5010, 60000, 0, 0, 1, 4509},             // a tenth of the clock kept
        {"movestogo 1, 50 ms", "", 1, 50, 60000, 0, 0, 1, 40},          // 10 ms kept at least
        {"movestogo 1, 12 ms", "", 1, 12, 60000, 0, 0, 1, 2},
        {"movestogo 2", "", 1, 5010, 60000, 0, 0, 2, 2500},
        {"move 37, divisor 8", "", 37, 8010, 8010, 0, 0, 0, 1000},  // 8000 / (45 - 37)
        {"10 ms left", "", 1, 10, 60000, 0, 0, 0, 1},
        {"5 ms left", "", 1, 5, 60000, 0, 0, 0, 1},
        {"nothing left", "", 1, 0, 60000, 0, 0, 0, 1},
        {"11 ms left", "", 1, 11, 60000, 0, 0, 0, 1},
        {"huge clock", "", 1, 2000000000, 2000000000, 0, 0, 0, 51282051},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.counter > 0)
            setMoveCounter(c.counter);
        else
            agent.setPositionByMoves(c.moves);
        setClock(c.wtime, c.btime, c.winc, c.binc, c.movesToGo);
        EXPECT_EQ(agent.getTimeToThink(), c.expected);
    }
}

// Late in a game without a move count (from move counter 38, or 38 + the increment) the
// last 1.5 s of the clock are never spent except through the 1 ms minimum, and a move
// takes a hundredth of the time above them and half the increment.
TEST_F(AgentTest, LateBudgetsKeepAReserve) {
    for (int counter : {38, 39, 45, 46, 137, 138, 300, 100000}) {
        setMoveCounter(counter);
        for (int wtime : {0, 9, 10, 17, 1000, 1500, 1600, 2000, 60000, 1000000}) {
            for (int winc : {0, 1, 5, 100}) {
                if (45 - counter + winc >= 8) continue;  // the move-counter divisor applies
                SCOPED_TRACE("counter " + std::to_string(counter) + " wtime " + std::to_string(wtime) + " winc " +
                             std::to_string(winc));
                setClock(wtime, 60000, winc, 0, 0);
                const int rest = std::max(0, wtime - 1500);
                EXPECT_EQ(agent.getTimeToThink(), std::max(1, std::min(rest, rest / 100 + winc / 2)));
            }
        }
    }
    setMoveCounter(137);  // 45 - 137 + 100 = 8: still the divisor
    setClock(60000, 60000, 100, 0, 0);
    EXPECT_EQ(agent.getTimeToThink(), 59990 / 8);
}

// No clock, increment, move count or move counter that fits an int overflows the budget,
// which is always at least 1 ms and never more than the clock (when that is above 1 ms).
TEST_F(AgentTest, ExtremeLimitsGiveABudgetWithinTheClock) {
    const int values[] = {INT_MIN, -100000, -11, -1, 0, 1, 11, 100000, INT_MAX};
    for (int counter : {INT_MIN, -5, 0, 1, 45, INT_MAX}) {
        agent.board.moveCounter = counter;
        for (int wtime : values)
            for (int winc : values)
                for (int movesToGo : values) {
                    SCOPED_TRACE("counter " + std::to_string(counter) + " wtime " + std::to_string(wtime) + " winc " +
                                 std::to_string(winc) + " movestogo " + std::to_string(movesToGo));
                    setClock(wtime, 60000, winc, 0, movesToGo);
                    const int budget = agent.getTimeToThink();
                    EXPECT_GE(budget, 1);
                    EXPECT_LE(budget, std::max(1, wtime));
                }
    }
}

// A game between two clocks that each pay the budget of every move plus `latency` ms
// (the reply's overhead and the GUI's), with the increment added after each move and,
// with a period of `periodMoves` moves, "movestogo" counting down and the clock refilled
// after the period's last move. Returns the plies played before a clock reached zero,
// or `limit` when none did.
int survivedPlies(SearchAgent& agent, int clockMs, int incMs, int periodMoves, int latency, int limit) {
    int clock[2] = {clockMs, clockMs};
    agent.searchMode = TIME_CONTROL;
    agent.whiteIncrement = agent.blackIncrement = incMs;
    for (int ply = 0; ply < limit; ++ply) {
        const int side = ply % 2;
        const int movesMade = ply / 2;  // by this side, before this move
        agent.board.setFen(std::string("4k3/8/8/8/8/8/8/4K3 ") + (side == 0 ? "w" : "b") + " - - 0 " +
                           std::to_string(ply + 1));
        agent.whiteTime = clock[0];
        agent.blackTime = clock[1];
        agent.movesToGo = periodMoves > 0 ? periodMoves - movesMade % periodMoves : 0;
        clock[side] -= agent.getTimeToThink() + latency;
        if (clock[side] <= 0) return ply;
        clock[side] += incMs;
        if (periodMoves > 0 && agent.movesToGo == 1) clock[side] += clockMs;
    }
    return limit;
}

// Long games at sudden death and with a moves-per-period clock keep a clock above zero
// for far more plies than tournament games last, at 1, 2 and 3 ms of latency per move.
TEST_F(AgentTest, LongGamesKeepAClock) {
    const struct {
        int clockMs, incMs, periodMoves, latency;
        int plies;  // that must be survived
    } cases[] = {
        {1000, 0, 0, 2, 220},  // two thirds of 1 s are spent by counter 38
        {2000, 0, 0, 3, 320},   {5000, 0, 0, 3, 750},     {60000, 0, 0, 3, 1400},
        {60000, 0, 0, 1, 2400}, {10000, 100, 0, 3, 5000}, {5000, 0, 40, 3, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("clock " + std::to_string(c.clockMs) + " inc " + std::to_string(c.incMs) + " period " +
                     std::to_string(c.periodMoves) + " latency " + std::to_string(c.latency));
        EXPECT_GE(survivedPlies(agent, c.clockMs, c.incMs, c.periodMoves, c.latency, c.plies), c.plies);
    }
}

TEST_F(AgentTest, FixedTimeIsTheMoveTime) {
    setClock(60000, 60000, 0, 0, 0);
    for (int moveTime : {1, 500, 2500, 100000}) {
        agent.searchMode = FIXED_TIME;
        agent.moveTime = moveTime;
        EXPECT_EQ(agent.getTimeToThink(), moveTime);
    }
}

TEST_F(AgentTest, NewGameResetsTheLimitsAndKeepsTheOptions) {
    agent.resizeHashTable(1);
    agent.threadCount = 4;
    agent.setPositionByMoves("e2e4 e7e5 g1f3");
    setClock(1000, 2000, 30, 40, 12);
    agent.searchMode = FIXED_TIME;
    agent.depth = 9;
    agent.moveTime = 777;
    const Board stored = agent.board;
    ASSERT_TRUE(agent.hashPut(stored, 55, 3, 0, 20000, EXACT, Move(sq("e2"), sq("e4"), NO_PIECE, 0)));
    TranspositionTable* table = agent.getHashTable();

    agent.newGame();

    EXPECT_TRUE(sameBoard(agent.board, Board()));
    EXPECT_EQ(agent.searchMode, TIME_CONTROL);
    EXPECT_EQ(agent.whiteTime, 0);
    EXPECT_EQ(agent.blackTime, 0);
    EXPECT_EQ(agent.whiteIncrement, 0);
    EXPECT_EQ(agent.blackIncrement, 0);
    EXPECT_EQ(agent.depth, 5);
    EXPECT_EQ(agent.movesToGo, 0);
    EXPECT_EQ(agent.moveTime, 0);
    EXPECT_FALSE(agent.searchInProgress);
    EXPECT_EQ(agent.hashSize, 1);
    EXPECT_EQ(agent.threadCount, 4);
    EXPECT_EQ(agent.getHashTable(), table);
    SearchAgent::HashData data{};
    EXPECT_FALSE(agent.hashGet(stored, 0, data)) << "the table is emptied";
}

TEST_F(AgentTest, TableAccessWithAndWithoutATableInUse) {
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

    for (uint64_t index : {uint64_t(1), uint64_t(7), ~uint64_t(0)}) {
        SCOPED_TRACE(index);
        agent.currentTable = index;
        EXPECT_EQ(agent.getHashTable(), nullptr);
        EXPECT_FALSE(agent.hashPut(b, 7, 9, 0, 20000, EXACT, move));
        EXPECT_FALSE(agent.hashGet(b, 0, data));
        agent.newGame();  // nothing to clear: must not touch a table
    }
    agent.currentTable = 0;
    ASSERT_TRUE(agent.hashGet(b, 0, data)) << "the table in use was left alone";
    EXPECT_EQ(data.score, 42);
}

}  // namespace
