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

// Middlegames with quiet and tactical choices, and an endgame.
const char* const POSITIONS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 0 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/P1NBPN2/1PQ2PPP/2R2RK1 w - - 0 14",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 0 13",
    "r1bq1rk1/pp3ppp/2nbpn2/3p4/2PP4/1PN1PN2/P4PPP/R1BQKB1R b KQ - 0 8",
    "8/5pk1/6p1/3P4/2p2P2/2P3PK/8/8 w - - 0 45",
    "r1bk1b1r/ppp2ppp/2p5/4Pn2/8/5N2/PPP2PPP/RNB2RK1 w - - 0 9",
    "r1bq1rk1/ppp1bppp/2np1n2/4p3/2B1P3/2PP1N2/PP3PPP/RNBQR1K1 b - - 0 7",
    "r1bq1rk1/p4ppp/2p2n2/3p2B1/1b6/2NB4/PPP2PPP/R2Q1RK1 w - - 0 11",
    "r1bqkb1r/5ppp/p1np1n2/1p2p1B1/4P3/N1N5/PPP2PPP/R2QKB1R w KQkq b6 0 9",
    "r1bqk1nr/pp1p1pbp/2n3p1/1Bp1p3/1P2P3/5N2/P1PP1PPP/RNBQR1K1 b kq b3 0 6",
    "r1bqkb1r/pp1n1ppp/2n1p3/2ppP3/3P4/2PB4/PP1N1PPP/R1BQK1NR w KQkq - 1 7",
    "rn2kb1r/pp2pppp/2p2n2/q4b2/2BP4/2N2N2/PPP2PPP/R1BQK2R w KQkq - 2 7",
    "r1bqkb1r/p2n1ppp/2p1pn2/1p6/3P4/2NBPN2/PP3PPP/R1BQK2R b KQkq - 1 8",
    "rnbq1rk1/pp3pbp/3p1np1/2pP4/4P3/2N2N2/PP2BPPP/R1BQ1RK1 b - - 5 9",
    "r1bqk2r/ppp1bppp/1nn5/4p3/8/2N2NP1/PP1PPPBP/R1BQ1RK1 w kq - 4 8",
    "6k1/5pp1/7p/3q4/8/6QP/5PP1/6K1 w - - 0 52",
    "2r3k1/pp3ppp/4pn2/8/8/4PN2/PP3PPP/3R2K1 b - - 4 75",
};

// The search of a weaker player of `elo`, with draws from `seed`, limited by the
// level's nodes alone (no clock).
SearchHarness& limitedSearch(SearchHarness& h, int elo, uint64_t seed) {
    SearchLimits l;
    l.nodes = int64_t(1) << 40;
    h.search->setLimits(l, 0, FIRST_ITERATION_GRACE_MS);
    h.search->limitStrength(strengthLevel(elo), seed);
    return h;
}

std::string playedMove(const std::vector<std::string>& lines) {
    const std::vector<std::string> answer = splitWords(lines.back());
    return answer.size() >= 2 ? answer[1] : "";
}

// The score of every legal root move, by a full-strength search of every line to a
// fixed depth.
std::map<std::string, int> moveScores(const char* fen) {
    SearchHarness h(fen);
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

// The budget follows the clock a little, within bounds; an untimed search gets the
// level's nodes; the pace is a tenth of the budget, at most two seconds.
TEST(StrengthLevels, ClockAndPace) {
    const StrengthLevel level = strengthLevel(1500);
    EXPECT_EQ(levelNodes(level, 0), level.nodes);
    EXPECT_LT(levelNodes(level, 50), level.nodes);
    EXPECT_GE(levelNodes(level, 1), level.nodes * 7 / 10 - 1);
    EXPECT_GT(levelNodes(level, 3000), level.nodes);
    EXPECT_LE(levelNodes(level, 10000000), level.nodes * 2);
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
    const int levels[] = {800, 1100, 1400};
    constexpr uint64_t SEEDS = 6;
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
                SearchHarness h(fen);
                const std::vector<std::string>& lines = limitedSearch(h, levels[i], seed).run();
                const std::string move = playedMove(lines);
                ASSERT_EQ(scores.count(move), 1u) << lines.back();
                const std::vector<std::string> shown = scoreLines(lines);
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(pvMoves(shown.back()).front(), move);
                EXPECT_EQ(shown.back().find(" multipv "), std::string::npos) << shown.back();
                // A mate let in or missed counts as a queen lost.
                const int error = std::min(best - scores.at(move), MAX_ERROR);
                meanError[i] += double(error) / double(SEEDS * std::size(POSITIONS));
            }
    }
    std::printf("[ strength ] mean error (cp) at 800 %.1f, 1100 %.1f, 1400 %.1f\n", meanError[0], meanError[1],
                meanError[2]);
    EXPECT_GT(meanError[0], meanError[1]);
    EXPECT_GT(meanError[1], meanError[2]);
}

// The same seed plays the same move; the ponder move is the reply in the played move's
// line; MultiPV shows as many lines as asked, numbered, with the played line last.
TEST(StrengthPlay, SeedPonderAndMultiPv) {
    const char* fen = POSITIONS[3];
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        SearchHarness h(fen);
        h.search->showPonderMove = true;
        const std::vector<std::string>& lines = limitedSearch(h, 1400, 77).run();
        const std::vector<std::string> answer = splitWords(lines.back());
        const std::vector<std::string> pv = pvMoves(scoreLines(lines).back());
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
    for (const std::string& l : scoreLines(lines)) EXPECT_NE(l.find(" multipv "), std::string::npos) << l;
    const std::string last = scoreLines(lines).back();
    EXPECT_EQ(pvMoves(last).front(), playedMove(lines));
    for (const std::string& l : lines) EXPECT_EQ(l.find(" multipv 3 "), std::string::npos) << l;
}

}  // namespace
