// A weaker player: its levels, the draw of its move among the best lines, and what it
// plays: legal moves whose mean error in a fixed set of positions grows as the level
// falls, with the score line and ponder move of the move it plays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/strength.h"
#include "search_support.h"

namespace {

// Positions of games between Tessaryn's levels and Stockfish's, 8 to 20 moves after the
// opening: middlegames with tactics both ways, and endgames.
const char* const POSITIONS[] = {
    "2rqr1k1/pb1n1ppp/1p1Bpn2/2P5/1P6/P3PN2/2Q2PPP/2KR1B1R b - - 0 15",
    "rr4k1/2bqpp1p/1p4p1/3P4/2Q1PP2/2P5/P4RPP/1R4K1 b - - 4 22",
    "5rk1/4bppp/Rq3n2/3r4/4p3/1N1B4/1PP3PP/3Q1R1K b - - 1 21",
    "r2q1rk1/4bpn1/p3b1pB/1pppP3/7P/5Q2/P1B2PP1/R3R1K1 b - - 2 24",
    "2r3k1/4b1p1/p3P1p1/1ppp1r2/6pP/1N4P1/PPPKRP2/7R w - - 1 26",
    "r2r2k1/nb1n1pp1/1q2p2p/8/3NP3/2QB1N2/PP1R1PPP/2K4R w - - 12 77",
    "r1b1k2r/2qnbppp/p4n2/4p3/1p2P3/1NNBB3/PPQ2PPP/R4RK1 w kq - 0 17",
    "r3k2r/pp2bppp/1q6/n2bPp2/3P4/P1P2N2/2QN1PPP/R1B2RK1 b kq - 1 15",
    "r1br2k1/p2nbpp1/P4n1p/1B2p3/1qp1P3/2N2N2/1PP1QPPP/R1B1R1K1 b - - 0 16",
    "r1r3k1/p4pp1/2n1pnp1/8/Pp1P4/1P2PN2/5PPP/R1B2RK1 w - - 1 18",
    "2kr3r/p1p2ppp/2p5/2bpn3/2q2Nb1/6P1/PP1Q1PBP/R1B2RK1 w - - 10 17",
    "1r1nr1k1/4bpp1/3qpn1p/1pR5/3P4/3QPNP1/1P1B1PBP/5RK1 b - - 3 21",
    "5rk1/7p/3Q1Bp1/2pP1p2/4P3/5qPK/P6P/R6R b - - 0 24",
    "r6k/p5p1/2r5/7B/3Pn3/P3P2P/1P3P1P/R1B2RK1 w - - 0 22",
    "3r2k1/Bp2b1pp/2r2p2/4p3/4P3/Pb1P1NPP/1PnR1PB1/2R3K1 b - - 3 24",
    "1nbk3r/N2pbppp/1p2p3/4P3/8/5N2/PPPB1PPP/R3KB1R b KQ - 0 13",
    "r5k1/3n1pbp/1q1p1np1/2pPp3/Pr2P3/2N3PP/1PQ2PK1/R1BN3R w - - 1 20",
    "rr4k1/2qbnpbp/3p2p1/4p3/ppB1P3/3P1N1P/2P1QPP1/1RB1R1K1 w - - 4 23",
    "2kr1b1r/Qpq1nppp/4p3/2Pp1b2/3N4/4PN2/PP2B1PP/R3K2R b KQ - 0 14",
    "8/3k4/4pp2/3n4/8/6K1/8/2B5 b - - 0 57",
    "8/R7/8/5k2/6p1/8/1r4pK/8 w - - 0 93",
    "2r3k1/PR1bnpbp/3p1np1/P2Pp3/4P3/2p1B2P/3NBPPK/R7 w - - 1 26",
    "8/8/4kp2/n1B1p1p1/6P1/3K1P2/8/8 b - - 13 64",
    "1r4k1/1N1R4/2p3p1/p6p/2P5/P4P2/nP4PP/5K2 b - - 0 73",
    "r1b2rk1/2p1q3/1p1p2pp/p2P1P1n/2Pbp3/1QN5/PP1RBPPP/5RK1 w - - 0 18",
    "4r1k1/p5p1/1pp2p1p/2P5/1P1R4/3N4/P2n1PPP/6K1 b - - 0 69",
    "r5k1/pp2Ppbp/6p1/q1p1p1N1/2Q1P3/2P1B3/P4P2/2R1K2b w - - 0 19",
    "8/p4pk1/1pp3p1/4P2p/1R3K2/2P3PP/PP6/7r w - - 2 75",
    "r4knr/pp2bppp/8/1BppPp2/3P4/1NP1n3/P3KPPP/R6R w - - 0 17",
    "r1b1r1k1/5pbp/p1nq2p1/1pp5/3pPNn1/PP1B1NP1/1BPPQ2P/R4RK1 b - - 0 18",
};

// Small tables: many searches, each with a fresh one.
constexpr uint64_t TABLE_MB = 8;

// The search of a weaker player of `elo`, with draws from `seed`, limited by the
// level's nodes alone (no clock).
SearchHarness& limitedSearch(SearchHarness& h, int elo, uint64_t seed) {
    SearchLimits l;
    l.nodes = int64_t(1) << 40;
    h.search->setLimits(l, 0, FIRST_ITERATION_GRACE_MS);
    h.search->limitStrength(strengthLevel(elo), seed);
    return h;
}

// The last score line before "bestmove", repeated lines included: the move played's.
std::string lastScoreLine(const std::vector<std::string>& lines) {
    std::string last;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" score ") != std::string::npos) last = l;
    return last;
}

std::string playedMove(const std::vector<std::string>& lines) {
    const std::vector<std::string> answer = splitWords(lines.back());
    return answer.size() >= 2 ? answer[1] : "";
}

// The score of every legal root move, by a full-strength search of every line to a
// fixed depth.
std::map<std::string, int> moveScores(const char* fen) {
    SearchHarness h(fen, TABLE_MB);
    h.search->setLimits(SearchLimits::toDepth(5));
    h.search->multiPv = 256;
    std::map<std::string, int> scores;
    for (const std::string& l : h.run()) {
        const std::vector<std::string> w = splitWords(l);
        if (w.size() < 8 || w[1] != "depth" || w[2] != "5" || w[3] != "multipv") continue;
        const int v = std::stoi(w[7]);
        scores[pvMoves(l).front()] = w[6] == "cp" ? v : v > 0 ? 20000 - v : -20000 - v;
    }
    return scores;
}

TEST(StrengthLevels, RangeAndMonotony) {
    EXPECT_EQ(strengthLevel(0).elo, STRENGTH_MIN_ELO);
    EXPECT_EQ(strengthLevel(-5000).elo, STRENGTH_MIN_ELO);
    EXPECT_EQ(strengthLevel(99999).elo, STRENGTH_MAX_ELO);
    StrengthLevel previous = strengthLevel(STRENGTH_MIN_ELO);
    for (int elo = STRENGTH_MIN_ELO + 25; elo <= STRENGTH_MAX_ELO; elo += 25) {
        SCOPED_TRACE(elo);
        const StrengthLevel level = strengthLevel(elo);
        EXPECT_EQ(level.elo, elo);
        EXPECT_GT(level.nodes, previous.nodes);
        EXPECT_LE(level.spreadCp, previous.spreadCp);
        EXPECT_GE(level.spreadCp, 0);
        EXPECT_GE(level.lines, 1);
        EXPECT_LE(level.lines, STRENGTH_LINES);
        previous = level;
    }
}

// The budget follows the clock, within bounds: half the nodes on the shortest clocks,
// the level's own near 350 ms (an early move at 10 s + 0.1 s), up to 8 times as many
// on slow ones; an untimed search gets the level's nodes; the pace is a tenth of the
// budget, at most two seconds.
TEST(StrengthLevels, ClockAndPace) {
    const StrengthLevel level = strengthLevel(1500);
    EXPECT_EQ(levelNodes(level, 0), level.nodes);
    EXPECT_EQ(levelNodes(level, 1), level.nodes / 2);
    EXPECT_LT(levelNodes(level, 200), level.nodes);
    EXPECT_NEAR(double(levelNodes(level, 350)), double(level.nodes), 1.0);
    EXPECT_GT(levelNodes(level, 700), level.nodes * 3 / 2);
    EXPECT_GT(levelNodes(level, 2100), level.nodes * 5 / 2);
    EXPECT_LT(levelNodes(level, 2100), level.nodes * 3);
    EXPECT_EQ(levelNodes(level, 10000000), level.nodes * 8);
    EXPECT_EQ(levelPaceMs(0), 0);
    EXPECT_EQ(levelPaceMs(350), 35);
    EXPECT_EQ(levelPaceMs(15000), 1500);
    EXPECT_EQ(levelPaceMs(600000), 2000);
}

// The draw never plays a line further below the best than the spread, plays the best
// when no other is near, never trades a mate, and plays every near line now and then.
TEST(StrengthPick, WithinTheSpread) {
    StrengthLevel level = strengthLevel(1200);
    StrengthRandom random{12345};
    const int near[] = {40, 35, 30 - level.spreadCp / 2, 40 - level.spreadCp};
    std::vector<int> played(4, 0);
    for (int k = 0; k < 2000; ++k) ++played[size_t(pickLine(near, 4, level, random))];
    EXPECT_EQ(played[3], 0);
    EXPECT_GT(played[0], played[1]);
    EXPECT_GT(played[1], 0);
    EXPECT_GT(played[2], 0);

    const int far[] = {300, 300 - level.spreadCp, -500, -900};
    const int mate[] = {19990, 200, 150, 100};
    const int mated[] = {0, -19990, -19992, -19994};
    for (int k = 0; k < 200; ++k) {
        EXPECT_EQ(pickLine(far, 4, level, random), 0);
        EXPECT_EQ(pickLine(mate, 4, level, random), 0);
        EXPECT_EQ(pickLine(mated, 4, level, random), 0);
        EXPECT_EQ(pickLine(near, 1, level, random), 0);
    }
    level.spreadCp = 0;
    EXPECT_EQ(pickLine(near, 4, level, random), 0);
}

// In a fixed set of positions and seeds the mean error of the move played (its loss
// against the best move by a full-strength search of every move) grows as the level
// falls; every move is legal, and the last score line is the move's own.
TEST(StrengthPlay, MeanErrorGrowsAsTheLevelFalls) {
    const int levels[] = {800, 1200, 1600};
    constexpr uint64_t SEEDS = 8;
    constexpr int MAX_ERROR = 1000;
    double meanError[3] = {0, 0, 0};
    for (const char* fen : POSITIONS) {
        const std::map<std::string, int> scores = moveScores(fen);
        ASSERT_FALSE(scores.empty()) << fen;
        int best = -20000;
        for (const auto& [move, score] : scores) best = std::max(best, score);
        for (int i = 0; i < 3; ++i)
            for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
                SCOPED_TRACE(std::string(fen) + ", " + std::to_string(levels[i]) + ", seed " + std::to_string(seed));
                SearchHarness h(fen, TABLE_MB);
                const std::vector<std::string>& lines = limitedSearch(h, levels[i], seed).run();
                const std::string move = playedMove(lines);
                ASSERT_EQ(scores.count(move), 1u) << lines.back();
                const std::string last = lastScoreLine(lines);
                ASSERT_FALSE(pvMoves(last).empty());
                EXPECT_EQ(pvMoves(last).front(), move);
                EXPECT_EQ(last.find(" multipv "), std::string::npos) << last;
                // A mate let in or missed counts as a queen lost.
                const int error = std::min(best - scores.at(move), MAX_ERROR);
                meanError[i] += double(error) / double(SEEDS * std::size(POSITIONS));
            }
    }
    std::printf("[ strength ] mean error (cp) at 800 %.1f, 1200 %.1f, 1600 %.1f\n", meanError[0], meanError[1],
                meanError[2]);
    EXPECT_GT(meanError[0], meanError[1]);
    EXPECT_GT(meanError[1], meanError[2]);
}

// The same seed plays the same move; the ponder move is the reply in the played move's
// line; MultiPV shows as many lines as asked, numbered, and then the played line with
// its own number among the level's lines.
TEST(StrengthPlay, SeedPonderAndMultiPv) {
    const char* fen = POSITIONS[3];
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        SearchHarness h(fen);
        h.search->showPonderMove = true;
        const std::vector<std::string>& lines = limitedSearch(h, 1400, 77).run();
        const std::vector<std::string> answer = splitWords(lines.back());
        const std::vector<std::string> pv = pvMoves(lastScoreLine(lines));
        ASSERT_FALSE(pv.empty());
        if (pv.size() == 1) {
            EXPECT_EQ(answer, (std::vector<std::string>{"bestmove", pv[0]}));
        } else {
            EXPECT_EQ(answer, (std::vector<std::string>{"bestmove", pv[0], "ponder", pv[1]}));
        }
        if (run == 0) first = answer;
        EXPECT_EQ(answer, first);
    }
    SearchHarness h(fen);
    h.search->multiPv = 2;
    const std::vector<std::string>& lines = limitedSearch(h, 1000, 5).run();
    const std::string last = lastScoreLine(lines);
    ASSERT_FALSE(pvMoves(last).empty());
    EXPECT_EQ(pvMoves(last).front(), playedMove(lines));
    EXPECT_NE(last.find(" multipv "), std::string::npos) << last;
    // The iterations' own lines: numbered 1 and 2, as many as asked for.
    const std::vector<std::string> shown = scoreLines(lines);
    ASSERT_GE(shown.size(), 2u);
    for (const std::string& l : shown)
        EXPECT_TRUE(l.find(" multipv 1 ") != std::string::npos || l.find(" multipv 2 ") != std::string::npos) << l;
}

}  // namespace
