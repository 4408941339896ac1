// A weaker player over the pipes ("UCI_LimitStrength", "UCI_Elo"): its moves and lines
// as GUIs read them, the pace of its moves and its prompt answers, and an output that
// does not change while the option is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

const char* const LIMIT_ON = "setoption name UCI_LimitStrength value true";

std::vector<std::string> scoreLinesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" score ") != std::string::npos) found.push_back(l);
    return found;
}

// Every line is one of a search's; every printed line is legal; the move played is
// legal and is the first move of the last score line, whose reply is the ponder move
// when there is one (the table's reply when the line holds the move alone).
void checkLimitedSearch(const std::vector<std::string>& lines, const Board& position) {
    for (const std::string& l : lines) EXPECT_TRUE(isSearchLine(l)) << "malformed line '" << l << "'";
    const std::vector<std::string> shown = scoreLinesOf(lines);
    ASSERT_FALSE(shown.empty()) << joined(lines);
    for (const std::string& l : shown) EXPECT_TRUE(isLegalLine(position, pvOf(l))) << l;
    const std::vector<std::string> answer = words(lines.back());
    ASSERT_GE(answer.size(), 2u);
    EXPECT_TRUE(isLegalMove(position, answer[1])) << lines.back();
    const std::vector<std::string> last = pvOf(shown.back());
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(answer[1], last[0]) << joined(lines);
    if (answer.size() > 2) {
        ASSERT_EQ(answer.size(), 4u);
        // The line's reply, or the table's when the line is the move alone.
        if (last.size() >= 2) {
            EXPECT_EQ(answer[3], last[1]);
        } else {
            Board after = position;
            ASSERT_TRUE(playIfLegal(after, answer[1]));
            EXPECT_TRUE(isLegalMove(after, answer[3])) << lines.back();
        }
    }
}

// The options as GUIs and python-chess send them, with Ponder, MultiPV and Chess960 on;
// every level plays legal moves at a clock and at a fixed depth.
TEST(Strength, LevelsPlayLegalMoves) {
    const struct {
        std::vector<std::string> setup;
        const char* position;
        const char* go;
    } cases[] = {
        {{LIMIT_ON, "setoption name UCI_Elo value 1200"},
         "position startpos moves e2e4 e7e5",
         "go wtime 3000 btime 3000"},
        {{"setoption name uci_limitstrength value TRUE", "setoption name uci_elo value 800"},
         "position startpos",
         "go depth 6"},
        {{LIMIT_ON, "setoption name UCI_Elo value 100", "setoption name Ponder value true"},
         "position startpos moves d2d4",
         "go btime 2000 winc 100 binc 100 wtime 2000"},
        {{LIMIT_ON, "setoption name UCI_Elo value 5000", "setoption name MultiPV value 3"},
         "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "go movetime 300"},
        {{LIMIT_ON, "setoption name UCI_Elo value 1500", "setoption name UCI_Chess960 value true"},
         "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         "go nodes 50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        Session s;
        for (const std::string& line : c.setup) s.send(line);
        s.send(c.position);
        const std::vector<std::string> lines = s.search(c.go, Ms(30000));
        const bool chess960 = std::string(c.position).find("HFhf") != std::string::npos;
        const std::string text = c.position;
        const std::string fen = startsWith(text, "position fen ") ? text.substr(13) : "";
        const std::vector<std::string> moves =
            startsWith(text, "position startpos moves ") ? words(text.substr(24)) : std::vector<std::string>{};
        checkLimitedSearch(lines, positionAfter(fen, moves, chess960));
        EXPECT_EQ(s.sync(), std::vector<std::string>{});
    }
}

// A limited level moves no sooner than its pace on a long clock (a tenth of the budget,
// 1.5 s of the 15 s that a ten-minute clock gives the first move), far within the
// budget; "isready" is answered while it waits, and "stop" ends the wait at once, as it
// ends an infinite search that the level's nodes have already finished.
TEST(Strength, PaceAndPromptAnswers) {
    Session s;
    s.send(LIMIT_ON);
    s.send("setoption name UCI_Elo value 900");
    s.send("position startpos");
    auto sent = Clock::now();
    const std::vector<std::string> paced = s.search("go wtime 600000 btime 600000", Ms(20000));
    EXPECT_GE(msSince(sent), 1400);
    EXPECT_LT(msSince(sent), 10000);
    checkLimitedSearch(paced, startPosition());

    for (const char* end : {"stop", "quit"}) {
        SCOPED_TRACE(end);
        Session t;
        t.send(LIMIT_ON);
        t.send("position startpos");
        t.send(std::string(end) == "stop" ? "go wtime 600000 btime 600000" : "go infinite");
        t.process().readFor(Ms(300));
        sent = Clock::now();
        EXPECT_EQ(t.sync(), std::vector<std::string>{});
        EXPECT_LE(msSince(sent), LATE_MARGIN.count());
        sent = Clock::now();
        t.send(end);
        t.until("bestmove");
        EXPECT_LE(msSince(sent), LATE_MARGIN.count());
        if (std::string(end) == "quit") {
            EXPECT_EQ(t.exitStatus(), 0);
        }
    }
}

// A level plays the tables' endgames by its search: neither the root nor a node below
// it reads them (a build without the tables' library has nothing to check).
TEST(Strength, TablesAreNotUsed) {
    Session s;
    s.send("uci");
    const std::vector<std::string> reply = s.until("uciok");
    if (std::none_of(reply.begin(), reply.end(),
                     [](const std::string& l) { return startsWith(l, "option name SyzygyPath "); }))
        GTEST_SKIP() << "built without the tablebase library";
    s.send("setoption name SyzygyPath value " + std::string(TESSARYN_SOURCE_DIR) + "/tests/data/syzygy");
    EXPECT_TRUE(startsWith(s.line(), "info string ")) << "the tables' count";
    s.send(LIMIT_ON);
    s.send("position fen 8/8/8/4k3/8/8/3QK3/8 w - - 0 1");
    const std::vector<std::string> lines = s.search("go wtime 5000 btime 5000", Ms(10000));
    checkLimitedSearch(lines, positionAfter("8/8/8/4k3/8/8/3QK3/8 w - - 0 1", {}));
    for (const std::string& l : lines)
        if (l.find(" tbhits ") != std::string::npos) {
            EXPECT_EQ(valueAfter(l, "tbhits"), 0) << l;
        }
}

// Off, after it was on and with a level set, every search's lines are those of an engine
// that was never told of levels (the clock's figures aside).
TEST(Strength, OffMeansIdenticalOutput) {
    const char* const searches[] = {"go depth 7", "go nodes 30000"};
    std::vector<std::vector<std::string>> fresh, reset;
    for (int run = 0; run < 2; ++run) {
        Session s;
        if (run == 1) {
            s.send(LIMIT_ON);
            s.send("setoption name UCI_Elo value 1000");
            s.send("position startpos");
            s.search("go depth 3");
            s.send("setoption name UCI_LimitStrength value false");
            s.send("ucinewgame");
        }
        for (const char* go : searches) {
            s.send("position startpos moves e2e4 c7c5 g1f3");
            std::vector<std::string> lines;
            for (const std::string& l : s.search(go, Ms(30000))) lines.push_back(withoutClockFields(l));
            (run == 0 ? fresh : reset).push_back(lines);
        }
    }
    EXPECT_EQ(fresh, reset);
}

}  // namespace
