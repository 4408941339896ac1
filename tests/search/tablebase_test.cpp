// The Syzygy tables read through the library, against the values an independent prober
// read from the same files (tests/data/syzygy-expected.tsv, written by
// tools/syzygy/make-fixture.py), and the search's use of them: the scores, the node
// probe, and a root the tables answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/gamerecord.h"
#include "search/tablebase.h"
#include "search_support.h"

namespace {

const std::string TABLES = std::string(TESSARYN_SOURCE_DIR) + "/tests/data/syzygy";

struct Expected {
    std::string fen;
    std::string value;       // -2..2, or "none"
    std::string clockValue;  // the same with the FEN's half-move clock counted
    std::vector<std::string> keeping;
};

std::vector<Expected> readExpected() {
    std::ifstream in(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/syzygy-expected.tsv");
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Expected e;
        std::string moves;
        std::getline(fields, e.fen, '\t');
        std::getline(fields, e.value, '\t');
        std::getline(fields, e.clockValue, '\t');
        std::getline(fields, moves);
        std::istringstream words(moves);
        for (std::string m; words >> m;) e.keeping.push_back(m);
        rows.push_back(e);
    }
    return rows;
}

// The fixture's -2..2 as the library's five values.
tablebase::Wdl wdlOf(const std::string& v) {
    return v == "none" ? tablebase::UNKNOWN : tablebase::Wdl(std::stoi(v) + 2);
}

// The harness's search to `depth` with the tables of up to 4 pieces: its lines.
const std::vector<std::string>& searchWithTables(SearchHarness& h, int depth) {
    h.search->tablebases.pieces = 4;
    SearchLimits limits;
    limits.depth = depth;
    limits.named.depth = true;
    h.search->setLimits(limits);
    return h.run();
}

class Tablebase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tablebase::available()) GTEST_SKIP() << "built without the tablebase library";
        const tablebase::Found found = tablebase::setPath(TABLES);
        ASSERT_EQ(found.files, 70);
        ASSERT_EQ(found.pieces, 4);
    }
    void TearDown() override { tablebase::setPath(""); }
};

// Every position of the fixture: its value, and the root's choice keeps it (the clock
// counted with the fifty-move rule, not counted without it). Castling rights leave
// the tables unasked; a root without a legal move has no choice.
TEST_F(Tablebase, ValuesAndRootMovesAgreeWithAnIndependentProber) {
    const std::vector<Expected> rows = readExpected();
    ASSERT_GT(rows.size(), 300u);
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.fen);
        const Board b = boardFromFen(e.fen);
        EXPECT_EQ(tablebase::probeWdl(b), wdlOf(e.value));
        std::vector<tablebase::RootMove> moves;
        const bool answered = tablebase::probeRoot(b, b.halfMoveClock, moves);
        EXPECT_EQ(answered, e.value != "none" && !e.keeping.empty());
        if (!answered) continue;
        for (const bool fiftyMoveRule : {true, false}) {
            std::vector<tablebase::RootMove> best = moves;
            tablebase::keepBest(best, fiftyMoveRule);
            ASSERT_FALSE(best.empty());
            const std::string chosen = best.front().move.toString();
            EXPECT_NE(std::find(e.keeping.begin(), e.keeping.end(), chosen), e.keeping.end()) << chosen;
            const tablebase::Wdl expected = fiftyMoveRule ? wdlOf(e.clockValue) : wdlOf(e.value);
            EXPECT_EQ(tablebase::counted(best.front().wdl, fiftyMoveRule), expected) << chosen;
        }
        // The win/draw/loss tables alone choose among the same moves.
        std::vector<tablebase::RootMove> wdlOnly;
        ASSERT_TRUE(tablebase::probeRootWdl(b, wdlOnly));
        tablebase::keepBest(wdlOnly, true);
        std::vector<std::string> kept;
        for (const tablebase::RootMove& m : wdlOnly) kept.push_back(m.move.toString());
        std::sort(kept.begin(), kept.end());
        std::vector<std::string> keeping = e.keeping;
        std::sort(keeping.begin(), keeping.end());
        EXPECT_EQ(kept, keeping);
    }
}

// Positions a FEN can set up that no table holds are never handed to the library (it
// crashed on the first): the side not to move in check, a missing or second king, a
// pawn on the first or last rank. Neither the probes nor a search with the tables ask.
TEST_F(Tablebase, PositionsOutsideTheTablesAreNotProbed) {
    for (const char* fen : {"8/8/8/8/8/2k5/8/K1Q5 w - - 0 1", "8/8/8/8/8/2k5/8/6Q1 w - - 0 1",
                            "8/8/8/8/8/2k5/8/K1K5 w - - 0 1", "8/8/8/8/8/2k5/8/K6P w - - 0 1",
                            "K7/8/8/8/8/2k5/8/1P6 b - - 0 1", "8/8/1k6/8/8/8/8/K6p w - - 0 1"}) {
        SCOPED_TRACE(fen);
        const Board b = boardFromFen(fen);
        EXPECT_EQ(tablebase::probeWdl(b), tablebase::UNKNOWN);
        std::vector<tablebase::RootMove> moves;
        EXPECT_FALSE(tablebase::probeRoot(b, 0, moves));
        EXPECT_FALSE(tablebase::probeRootWdl(b, moves));
        SearchHarness h(fen);
        const std::vector<std::string>& lines = searchWithTables(h, 3);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    }
}

// Folders set, replaced and cleared: the files counted once however often a folder is
// named, none for a folder that does not exist, and no probe without tables.
TEST_F(Tablebase, FoldersAreCountedAndReplaced) {
#ifdef _WIN32
    const std::string twice = TABLES + ";" + TABLES;
#else
    const std::string twice = TABLES + ":" + TABLES;
#endif
    const Board kqk = boardFromFen("8/8/8/8/8/4k3/8/KQ6 w - - 0 1");
    const struct {
        std::string path;
        int files, pieces;
    } cases[] = {
        {twice, 70, 4}, {"/no/such/folder", 0, 0}, {TABLES, 70, 4}, {"<empty>", 0, 0}, {"", 0, 0}, {TABLES, 70, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const tablebase::Found found = tablebase::setPath(c.path);
        EXPECT_EQ(found.files, c.files);
        EXPECT_EQ(found.pieces, c.pieces);
        EXPECT_EQ(tablebase::largest(), c.pieces);
        EXPECT_EQ(tablebase::probeWdl(kqk), c.pieces ? tablebase::WIN : tablebase::UNKNOWN);
    }
}

TEST(TablebaseScore, ValuesAtAPly) {
    using namespace tablebase;
    const struct {
        Wdl wdl;
        bool fiftyMoveRule;
        int ply, score;
    } cases[] = {
        {WIN, true, 3, WIN_SCORE - 3},
        {LOSS, true, 3, 3 - WIN_SCORE},
        {DRAW, true, 3, 0},
        {CURSED_WIN, true, 3, 1},
        {BLESSED_LOSS, true, 3, -1},
        {CURSED_WIN, false, 3, WIN_SCORE - 3},
        {BLESSED_LOSS, false, 3, 3 - WIN_SCORE},
        {WIN, false, 0, WIN_SCORE},
    };
    for (const auto& c : cases) EXPECT_EQ(score(c.wdl, c.ply, c.fiftyMoveRule), c.score) << c.wdl << " " << c.ply;
}

// A node right after a capture returns the table's value at once, counted as a node and
// a hit and stored as exact; the same node after a quiet move (clock above 0), or with
// more pieces than the limit, is searched.
TEST_F(Tablebase, NodeAfterACaptureTakesTheTablesValue) {
    const struct {
        const char* fen;
        int pieces;
        bool probed;
    } cases[] = {
        {"8/8/8/8/8/4k3/8/KQ6 b - - 0 1", 4, true},
        {"8/8/8/8/8/4k3/8/KQ6 b - - 3 1", 4, false},
        {"8/8/8/8/8/4k3/8/KQ6 b - - 0 1", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        SearchHarness h(c.fen);
        h.search->tablebases.pieces = c.pieces;
        PvLine line;
        const int v = h.searchNode(-MATE_SCORE, MATE_SCORE, 3, 2, line);
        if (!c.probed) {
            // Searched: its captures of the queen reach the tables further down.
            EXPECT_GT(h.search->nodes, 1);
            continue;
        }
        EXPECT_EQ(h.search->tbHits, 1);
        EXPECT_EQ(v, 2 - tablebase::WIN_SCORE);
        EXPECT_EQ(h.search->nodes, 1);
        HashData stored;
        ASSERT_TRUE(h.table->probe(h.board.key, 2, stored));
        EXPECT_EQ(stored.flag, EXACT);
        EXPECT_EQ(stored.score, v);
    }
}

// Without the distance-to-zero files the root is searched, among the moves that keep
// its value only: in won positions where some moves throw the win away, the answer is
// one of those that keep it.
TEST_F(Tablebase, WithoutDistanceFilesTheRootSearchesTheMovesThatKeepTheValue) {
    const std::filesystem::path wdlOnly = std::filesystem::temp_directory_path() / "tessaryn-wdl-only";
    std::filesystem::remove_all(wdlOnly);
    std::filesystem::create_directories(wdlOnly);
    for (const auto& file : std::filesystem::directory_iterator(TABLES))
        if (file.path().extension() == ".rtbw") std::filesystem::copy(file.path(), wdlOnly / file.path().filename());
    EXPECT_EQ(tablebase::setPath(wdlOnly.string()).files, 35);
    int searched = 0;
    for (const Expected& e : readExpected()) {
        if (e.value != "2" || e.keeping.empty() || searched == 10) continue;
        Board b = boardFromFen(e.fen);
        MoveBuffer all;
        b.generateCaptures(all, b.sideToMove);
        b.generateNonCaptures(all, b.sideToMove);
        if (int(e.keeping.size()) * 2 > all.size()) continue;  // most moves keep the win
        SCOPED_TRACE(e.fen);
        SearchHarness h(b);
        const std::vector<std::string>& lines = searchWithTables(h, 3);
        // The tables still answer a root whose moves they can value without distances
        // (every move a capture or a pawn move, say); the others are searched.
        if (lines.size() == 2) continue;
        ++searched;
        EXPECT_EQ(lines.front(), "info depth 1");
        const std::string best = lines.back().substr(9);
        EXPECT_NE(std::find(e.keeping.begin(), e.keeping.end(), best), e.keeping.end()) << best;
        EXPECT_GE(h.search->tbHits, 1);
    }
    EXPECT_EQ(searched, 10);
    std::filesystem::remove_all(wdlOnly);
}

// From each of 50 won positions of ten kinds of material, the engine with the tables
// plays both sides (each move answered from the tables at the root) and mates within
// the fifty-move rule, without a threefold repetition.
TEST_F(Tablebase, WonPositionsAreWonWithinTheFiftyMoveRule) {
    std::ifstream in(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/syzygy-won.epd");
    int games = 0;
    for (std::string fen; std::getline(in, fen);) {
        SCOPED_TRACE(fen);
        ++games;
        Board b = boardFromFen(fen);
        const Color winner = Color(b.sideToMove);
        GameRecord record(b);
        bool mated = false;
        for (int ply = 0; ply < 300; ++ply) {
            SearchHarness h(b, 1);
            const std::vector<std::string>& lines = searchWithTables(h, 2);
            ASSERT_FALSE(lines.empty());
            const std::string answer = lines.back().substr(9);
            if (answer == "(none)") {
                mated = b.isAttacked(b.sideToMove, KING) && b.sideToMove != winner;
                break;
            }
            ASSERT_EQ(lines.size(), 2u) << lines.front();  // the tables' line and "bestmove"
            MoveBackup backup;
            ASSERT_TRUE(playMove(b, answer, backup)) << answer;
            ASSERT_LT(b.halfMoveClock, 100) << "fifty moves without progress after " << answer;
            record.add(b);
            ASSERT_LT(record.occurrences(record.last()), 3) << "threefold repetition after " << answer;
        }
        EXPECT_TRUE(mated);
    }
    EXPECT_EQ(games, 50);
}

}  // namespace
