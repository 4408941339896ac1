// What a client reads a move's score and ponder move from: the lines right before
// "bestmove". A search that a limit or "stop" cut within an iteration, and one whose
// last lines came before a ponderhit, print the adopted iteration's score lines again
// (all of them under MultiPV); a line of the best move alone takes its ponder move from
// the transposition table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

std::vector<std::string> withoutCurrmove(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (!startsWith(l, "info currmove ")) kept.push_back(l);
    return kept;
}

// The last `count` score lines before the whole search's count repeat the last
// iteration's; their figures are the whole search's.
void expectRepeatedBeforeCount(const std::vector<std::string>& lines, size_t count) {
    const std::vector<std::string> shown = withoutCurrmove(lines);
    ASSERT_GE(shown.size(), count + 3);
    const size_t countLine = shown.size() - 2;
    EXPECT_TRUE(startsWith(shown[countLine], "info nodes ")) << joined(shown);
    for (size_t k = 0; k < count; ++k) {
        const std::string& repeated = shown[countLine - count + k];
        EXPECT_TRUE(isSecondInfoLine(repeated)) << repeated;
        EXPECT_EQ(valueAfter(repeated, "nodes"), valueAfter(shown[countLine], "nodes")) << repeated;
    }
}

TEST(LastLines, ACutSearchRepeatsItsAdoptedLines) {
    const struct {
        const char* option;
        const char* go;
        size_t lines;
    } cases[] = {
        {"", "go movetime 300", 1},
        {"", "go nodes 200000", 1},
        {"setoption name MultiPV value 3", "go movetime 300", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        Session s;
        if (*c.option) s.send(c.option);
        s.send("position startpos moves e2e4");
        const std::vector<std::string> lines = s.search(c.go, Ms(30000));
        // A cut MultiPV iteration may have finished only its first lines: it is
        // adopted with them, and those are repeated.
        const std::vector<std::string> shown = withoutCurrmove(lines);
        size_t adopted = 0;
        for (size_t i = shown.size() - 2; i > 0 && isSecondInfoLine(shown[i - 1]); --i) ++adopted;
        EXPECT_GE(adopted, 1u);
        EXPECT_LE(adopted, c.lines);
        expectRepeatedBeforeCount(lines, adopted);
        if (c.lines == 1) {
            EXPECT_GE(checkSearch(lines, positionAfter("", {"e2e4"})), 3);
        }
    }
}

// A pondering search that finished its depth before the ponderhit: its last score line
// comes again right before "bestmove".
TEST(LastLines, APonderhitAfterTheLastScoreRepeatsIt) {
    Session s;
    s.send("setoption name Ponder value true");
    const size_t from = s.mark();
    s.send("go ponder depth 4");
    s.process().readFor(Ms(500));
    s.send("ponderhit");
    s.until("bestmove");
    const std::vector<std::string> lines = s.searchSince(from);
    ASSERT_GE(lines.size(), 3u);
    const std::string& repeated = lines[lines.size() - 2];
    EXPECT_TRUE(startsWith(repeated, "info depth 4 score ")) << joined(lines);
    EXPECT_EQ(withoutFigures(repeated), withoutFigures(lines[lines.size() - 4]));
    EXPECT_EQ(checkSearch(lines, startPosition()), 4);
}

// A position whose line at depth 7 holds the best move alone: the table's move after it
// is the ponder move. At depth 5 the table holds none there, and none is given.
TEST(LastLines, ALineOfOneMoveTakesTheTablesReply) {
    const std::string fen = "rnbqk2r/pp2ppbp/6p1/2p5/3PP3/2P2N2/P4PPP/R1BQKB1R w KQkq c6 0 1";
    for (const auto& [go, answer] :
         {std::pair{"go depth 7", "bestmove f1b5 ponder b8c6"}, std::pair{"go depth 5", "bestmove f1b5"}}) {
        SCOPED_TRACE(go);
        Session s;
        s.send("setoption name Ponder value true");
        s.send("position fen " + fen);
        const std::vector<std::string> lines = s.search(go, Ms(60000));
        EXPECT_EQ(pvOf(lines[lines.size() - 3]), std::vector<std::string>{"f1b5"});
        EXPECT_EQ(lines.back(), answer);
        checkSearch(lines, boardFromFen(fen));
    }
}

}  // namespace
