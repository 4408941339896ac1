// The Syzygy tables over the pipes: the options and what setting the folders answers,
// a root the tables answer (its line, MultiPV, searchmoves, the fifty-move rule, a
// root without a move), table hits in the search's lines, and the win/draw/loss field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

const std::string TABLES = std::string(TESSARYN_SOURCE_DIR) + "/tests/data/syzygy";
const std::string FOUND = "info string 70 tablebase files found, up to 4 pieces";
const std::string NONE = "info string 0 tablebase files found, up to 0 pieces";

// The option lines of the "uci" reply from UCI_Chess960 on.
std::vector<std::string> lastOptions(Session& s) {
    s.send("uci");
    std::vector<std::string> lines = s.until("uciok");
    lines.pop_back();
    std::vector<std::string> tail;
    bool after = false;
    for (const std::string& l : lines) {
        after = after || l == "option name UCI_Chess960 type check default false";
        if (after) tail.push_back(l);
    }
    return tail;
}

bool haveTables() {
    Session s;
    for (const std::string& l : lastOptions(s))
        if (startsWith(l, "option name SyzygyPath ")) return true;
    return false;
}

TEST(TablebaseOptions, DeclaredInOrder) {
    Session s;
    std::vector<std::string> expected = {"option name UCI_Chess960 type check default false"};
    if (haveTables()) {
        expected.insert(expected.end(), {"option name SyzygyPath type string default <empty>",
                                         "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                                         "option name Syzygy50MoveRule type check default true",
                                         "option name SyzygyProbeLimit type spin default 7 min 0 max 7"});
    }
    expected.insert(expected.end(), {"option name UCI_ShowWDL type check default false",
                                     "option name UCI_LimitStrength type check default false",
                                     "option name UCI_Elo type spin default 1500 min 800 max 1850"});
    EXPECT_EQ(lastOptions(s), expected);
}

class Tablebases : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTables()) GTEST_SKIP() << "built without the tablebase library";
    }
};

// Each setting answers at once with what it found, replacing what was read before; a
// folder that does not exist holds none, two folders count each file once, "<empty>"
// and an empty value mean none. The tables are then probed, or not.
TEST_F(Tablebases, FoldersSetAndReset) {
    const struct {
        std::string value;
        std::string answer;
        bool probes;
    } cases[] = {
        {TABLES, FOUND, true},
        {"/no/such/folder", NONE, false},
        {TABLES + ":" + TABLES, FOUND, true},
        {"<empty>", NONE, false},
        {TABLES, FOUND, true},
        {"", NONE, false},
    };
    Session s;
    s.send("position fen 8/8/8/8/8/4k3/8/KQ6 w - - 0 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        s.send("setoption name syzygypath value " + c.value);
        EXPECT_EQ(s.sync(), std::vector<std::string>{c.answer});
        const std::vector<std::string> lines = s.search("go depth 2");
        EXPECT_EQ(lines.size() == 2 && valueAfter(lines[0], "tbhits") == 1, c.probes) << joined(lines);
    }
}

// Setting the folders during a search stops it first: its answer comes before theirs.
TEST_F(Tablebases, SettingTheFoldersStopsASearch) {
    Session s;
    s.send("go infinite");
    s.process().readFor(Ms(200));
    s.send("setoption name SyzygyPath value " + TABLES);
    const std::vector<std::string> lines = s.until(FOUND);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(startsWith(lines[lines.size() - 2], "bestmove ")) << joined(lines);
}

// A root of the tables: one line per value-keeping move asked for, the move and the
// tables' reply, and "bestmove" at once, whatever depth was asked; "go infinite" still
// waits for "stop". searchmoves narrows the choice (here to a move that gives the queen
// away), the fifty-move rule curses a long win.
TEST_F(Tablebases, TheTablesAnswerTheRoot) {
    const struct {
        const char* options;
        const char* fen;
        const char* go;
        std::vector<std::string> lines;
    } cases[] = {
        {"",
         "8/8/8/8/8/4k3/8/KQ6 w - - 0 1",
         "go depth 20",
         {"info depth 1 score cp 19000 nodes 0 tbhits 1 pv b1f5 e3d4", "bestmove b1f5"}},
        {"",
         "8/8/8/8/8/4k3/8/KQ6 w - - 0 1",
         "go depth 5 searchmoves b1d3 b1e4",
         {"info depth 1 score cp 0 nodes 0 tbhits 1 pv b1d3 e3d3", "bestmove b1d3"}},
        {"setoption name MultiPV value 2",
         "8/8/8/8/8/4k3/8/KQ6 w - - 0 1",
         "go wtime 1000 btime 1000",
         {"info depth 1 multipv 1 score cp 19000 nodes 0 tbhits 1 pv b1f5 e3d4",
          "info depth 1 multipv 2 score cp 19000 nodes 0 tbhits 1 pv b1b4 e3f2", "bestmove b1f5"}},
        // A long win of KBNvK with 58 plies on the clock: cursed, and drawn, with the
        // fifty-move rule; won without it. The losing side of another: blessed.
        {"",
         "4N3/8/5K2/8/2B5/8/1k6/8 w - - 58 1",
         "go depth 3",
         {"info depth 1 score cp 1 nodes 0 tbhits 1 pv f6e5 b2b1", "bestmove f6e5"}},
        {"setoption name Syzygy50MoveRule value false",
         "4N3/8/5K2/8/2B5/8/1k6/8 w - - 58 1",
         "go depth 3",
         {"info depth 1 score cp 19000 nodes 0 tbhits 1 pv f6e5 b2b1", "bestmove f6e5"}},
        {"",
         "8/1K6/8/8/N7/1B6/4k3/8 b - - 55 1",
         "go depth 3",
         {"info depth 1 score cp -1 nodes 0 tbhits 1 pv e2d3 b7c6", "bestmove e2d3"}},
        {"setoption name UCI_ShowWDL value true",
         "8/8/8/8/8/4k3/8/KQ6 w - - 0 1",
         "go depth 2",
         {"info depth 1 score cp 19000 wdl 1000 0 0 nodes 0 tbhits 1 pv b1f5 e3d4", "bestmove b1f5"}},
        {"setoption name UCI_ShowWDL value true",
         "4N3/8/5K2/8/2B5/8/1k6/8 w - - 58 1",
         "go depth 3",
         {"info depth 1 score cp 1 wdl 0 1000 0 nodes 0 tbhits 1 pv f6e5 b2b1", "bestmove f6e5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.go + " " + c.options);
        Session s;
        s.send("setoption name SyzygyPath value " + TABLES);
        if (*c.options) s.send(c.options);
        s.send(std::string("position fen ") + c.fen);
        EXPECT_EQ(s.sync(), std::vector<std::string>{FOUND});
        EXPECT_EQ(s.search(c.go), c.lines);
    }
    Session s;
    s.send("setoption name SyzygyPath value " + TABLES);
    s.send("position fen 8/8/8/8/8/4k3/8/KQ6 w - - 0 1");
    s.send("go infinite");
    const std::vector<std::string> waiting = {FOUND, "info depth 1 score cp 19000 nodes 0 tbhits 1 pv b1f5 e3d4"};
    EXPECT_EQ(s.process().readFor(Ms(300)), waiting);
    s.send("stop");
    EXPECT_EQ(s.until("bestmove"), std::vector<std::string>{"bestmove b1f5"});
}

// A root without a legal move is searched as ever, mate 0 or cp 0 and "(none)"; the
// tables' hits show in every line with a node count once tables were found, and the
// win/draw/loss field follows each score.
TEST_F(Tablebases, SearchLinesCarryHitsAndChances) {
    Session s;
    s.send("setoption name SyzygyPath value " + TABLES);
    s.send("setoption name UCI_ShowWDL value true");
    EXPECT_EQ(s.sync(), std::vector<std::string>{FOUND});
    const struct {
        const char* fen;
        const char* score;
    } roots[] = {{"8/8/8/8/8/8/1k6/K1q5 w - - 0 1", "score mate 0 wdl 0 0 1000"},
                 {"k7/8/1Q6/8/8/8/8/K7 b - - 0 1", "score cp 0 wdl 0 1000 0"}};
    for (const auto& r : roots) {
        SCOPED_TRACE(r.fen);
        s.send(std::string("position fen ") + r.fen);
        const std::vector<std::string> lines = s.search("go depth 2");
        EXPECT_EQ(lines.back(), "bestmove (none)");
        EXPECT_NE(lines[1].find(r.score), std::string::npos) << lines[1];
    }
    // Five pieces, and captures that leave four.
    const std::string fen = "8/8/3k4/8/3r4/8/2QP4/3K4 w - - 0 1";
    s.send("position fen " + fen);
    const std::vector<std::string> lines = s.search("go depth 6", Ms(60000));
    EXPECT_EQ(checkSearch(lines, boardFromFen(fen)), 6);
    long long hits = 0;
    for (const std::string& l : lines) {
        if (startsWith(l, "info nodes ") || isSecondInfoLine(l)) {
            EXPECT_GE(valueAfter(l, "tbhits"), hits) << l;
            hits = valueAfter(l, "tbhits");
        }
        if (isSecondInfoLine(l)) {
            const std::vector<std::string> w = words(l.substr(l.find(" wdl ")));
            EXPECT_EQ(std::stoi(w[1]) + std::stoi(w[2]) + std::stoi(w[3]), 1000) << l;
        }
    }
    EXPECT_GT(hits, 0);
}

}  // namespace
