// Several best lines ("MultiPV"): the shape of each iteration's lines, the cap by the
// legal root moves, a stop within an iteration, and what line 2 finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

// The lines after the "pv" word of one line, with the line's "multipv" number.
struct ShownLine {
    int number;
    long long score;  // centipawns; mates as +-(100000 - moves)
    std::vector<std::string> pv;
};

long long scoreOf(const std::string& line) {
    const std::vector<std::string> w = words(line);
    for (size_t i = 0; i + 2 < w.size(); ++i)
        if (w[i] == "score") {
            const long long v = std::atoll(w[i + 2].c_str());
            return w[i + 1] == "cp" ? v : v > 0 ? 100000 - v : -100000 - v;
        }
    return 0;
}

// Checks the lines of a search with `k` lines a depth from `position` up to "bestmove":
// each iteration prints "info depth d", then lines 1, 2, ... with "multipv i", each
// with a legal line whose first move no earlier line of the iteration has, then the
// hashfull line; only the last iteration may end early, cut by a stop, and then the
// whole search's count follows it (as it follows a stop within line 1). "bestmove" is line 1's first move of the last
// iteration. Returns the lines of the last iteration.
std::vector<ShownLine> checkMultiPvSearch(const std::vector<std::string>& lines, const Board& position, int k,
                                          int& depth) {
    std::vector<std::string> shown;
    for (const std::string& l : lines) {
        EXPECT_TRUE(isSearchLine(l)) << "malformed line '" << l << "'";
        if (!startsWith(l, "info currmove ")) shown.push_back(l);
    }
    shown = withoutRepeatedLines(shown);
    std::vector<ShownLine> last;
    depth = 0;
    size_t i = 0;
    bool cut = false;
    while (i < shown.size() && startsWith(shown[i], "info depth ")) {
        EXPECT_FALSE(cut) << "an iteration after a cut one:" << joined(lines);
        ++depth;
        const std::string d = std::to_string(depth);
        EXPECT_EQ(shown[i++], "info depth " + d);
        std::vector<ShownLine> iteration;
        std::set<std::string> firstMoves;
        while (i < shown.size() && startsWith(shown[i], "info depth " + d + " multipv ")) {
            const int number = int(valueAfter(shown[i], "multipv"));
            EXPECT_EQ(number, int(iteration.size()) + 1) << shown[i];
            const std::vector<std::string> pv = pvOf(shown[i]);
            EXPECT_TRUE(isLegalLine(position, pv)) << shown[i];
            EXPECT_FALSE(pv.empty()) << shown[i];
            if (!pv.empty()) {
                EXPECT_TRUE(firstMoves.insert(pv[0]).second) << "repeated first move: " << shown[i];
            }
            iteration.push_back({number, scoreOf(shown[i]), pv});
            ++i;
        }
        EXPECT_GE(iteration.size(), 1u);
        EXPECT_LE(iteration.size(), size_t(k));
        cut = iteration.size() < size_t(k);
        EXPECT_TRUE(i < shown.size() && startsWith(shown[i], "info nodes ")) << joined(lines);
        ++i;
        last = iteration;
    }
    // The whole search's count after a stop within an iteration, also one that cut the
    // first line of the next iteration.
    const bool countFollows = i + 1 < shown.size() && startsWith(shown[i], "info nodes ");
    EXPECT_TRUE(countFollows || !cut) << "no count after a cut iteration";
    if (countFollows) ++i;
    EXPECT_EQ(i + 1, shown.size()) << joined(lines);
    const std::vector<std::string> answer = words(lines.back());
    EXPECT_EQ(answer[0], "bestmove");
    if (!last.empty() && !last[0].pv.empty()) {
        EXPECT_EQ(answer[1], last[0].pv[0]);
    }
    return last;
}

// Every iteration shows k lines, k capped by the legal root moves (after searchmoves);
// the option's name and value are read as GUIs send them.
TEST(MultiPv, EveryIterationShowsItsLines) {
    const struct {
        const char* option;
        const char* fen;  // empty: the start position
        const char* go;
        int lines;
    } cases[] = {
        {"setoption name MultiPV value 3", "", "go depth 6", 3},
        {"setoption name multipv value 2", "", "go depth 5", 2},
        {"setoption name MultiPV value 256", "", "go depth 3", 20},
        {"setoption name MultiPV value 99999", "", "go depth 2", 20},
        {"setoption name MultiPV value 4", "", "go depth 4 searchmoves e2e4 d2d4", 2},
        // Two legal moves: the king in check on h8 has g8 and h7.
        {"setoption name MultiPV value 5", "7k/8/5Q2/8/8/8/8/6K1 b - - 0 1", "go depth 5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " / " + c.go);
        Session s;
        s.send(c.option);
        s.send(*c.fen ? std::string("position fen ") + c.fen : "position startpos");
        const std::vector<std::string> lines = s.search(c.go, Ms(60000));
        const Board position = *c.fen ? boardFromFen(c.fen) : startPosition();
        int depth = 0;
        const std::vector<ShownLine> last = checkMultiPvSearch(lines, position, c.lines, depth);
        EXPECT_EQ(int(last.size()), c.lines);
        EXPECT_EQ(depth, valueAfter(c.go, "depth"));
    }
}

// MultiPV 1 (and a value below it, or not a number, which reads as 1) is the plain
// search: the same lines and nodes as without the option.
TEST(MultiPv, OneLineIsThePlainSearch) {
    // The lines without their time and speed, which vary from run to run.
    const auto steady = [](std::vector<std::string> lines) {
        for (std::string& l : lines) l = withoutClockFields(l);
        return lines;
    };
    const auto run = [&](const char* option) {
        Session s;
        if (*option) s.send(option);
        s.send("position startpos moves d2d4 g8f6");
        return steady(s.search("go depth 7", Ms(60000)));
    };
    const std::vector<std::string> plain = run("");
    for (const char* option :
         {"setoption name MultiPV value 1", "setoption name MultiPV value 0", "setoption name MultiPV value many"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(run(option), plain);
    }
}

// A stop within an iteration: the lines it completed are shown, the one it cut is not,
// and the answer is line 1's move.
TEST(MultiPv, StopWithinAnIteration) {
    Session s;
    s.send("setoption name MultiPV value 4");
    s.send("position startpos moves e2e4");
    const size_t from = s.mark();
    s.send("go infinite");
    s.until("info depth 8 multipv 1 ", Ms(60000));
    // Mostly within a later line of iteration 9 or 10.
    s.process().readFor(Ms(150));
    s.send("stop");
    s.until("bestmove");
    int depth = 0;
    checkMultiPvSearch(s.searchSince(from), positionAfter("", {"e2e4"}), 4, depth);
    EXPECT_GE(depth, 8);
}

// Line 2 of a search from a cleared table is the best line without line 1's move: the
// same move and score as a search of the other moves alone, in positions where the
// second best move stands out.
TEST(MultiPv, SecondLineIsTheBestWithoutTheFirstMove) {
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        // The queen takes the rook on a8 (best) or the knight on h8.
        {"r3k2n/8/8/8/8/8/8/Q3K3 w - - 0 1", 5},
        // A knight fork of king and queen, else the knight takes the rook.
        {"2q1k3/8/8/6r1/4N3/8/8/4K3 w - - 0 1", 6},
        // Two mates in one, by the rook and by the queen.
        {"6k1/5ppp/8/8/8/8/Q4PPP/3R2K1 w - - 0 1", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board position = boardFromFen(c.fen);
        const std::string go = "go depth " + std::to_string(c.depth);
        Session s;
        s.send("setoption name MultiPV value 2");
        s.send(std::string("position fen ") + c.fen);
        int depth = 0;
        const std::vector<ShownLine> two = checkMultiPvSearch(s.search(go, Ms(60000)), position, 2, depth);
        ASSERT_EQ(two.size(), 2u);
        std::string others;
        for (const std::string& m : legalMoveTexts(position))
            if (m != two[0].pv[0]) others += " " + m;
        s.send("setoption name MultiPV value 1");
        s.send("ucinewgame");
        s.send(std::string("position fen ") + c.fen);
        const std::vector<std::string> alone = s.search(go + " searchmoves" + others, Ms(60000));
        checkSearch(alone, position);
        const std::string* second = nullptr;
        for (const std::string& l : alone)
            if (isSecondInfoLine(l)) second = &l;
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(pvOf(*second).front(), two[1].pv[0]);
        EXPECT_EQ(scoreOf(*second), two[1].score);
    }
}

}  // namespace
