// The search run: its output lines, mate and draw scores, the stability and stop rules,
// the answers of roots without moves, and determinism.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <vector>

#include "board/rate.h"
#include "search_support.h"
#include "uci/bench.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";


std::vector<std::string> firstLines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (startsWith(l, "info depth ") && l.find(" score ") == std::string::npos) found.push_back(l);
    return found;
}

std::string bestmoveOf(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.back(); }

TEST(SearchOutput, ScoreText) {
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {19999, "mate 1"},  {19997, "mate 2"},   {19998, "mate 1"},   {-19998, "mate -1"},   {-19996, "mate -2"},
        {-19999, "mate 0"}, {-19997, "mate -1"}, {19700, "cp 19700"}, {-19700, "cp -19700"}, {19701, "mate 150"},
        {0, "cp 0"},        {-35, "cp -35"},     {20000, "mate 0"},   {-20000, "mate 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(SimplePVSearch::scoreText(c.score), c.text) << c.score;
}

// Nodes per second over the elapsed microseconds, taken as at least one millisecond,
// without overflow for any count below 2^63.
TEST(SearchOutput, NodesPerSecond) {
    const struct {
        int64_t nodes, us, nps;
    } cases[] = {
        {5000, 300000, 16666},
        {5000, 1999000, 2501},
        {5000, 2500000, 2000},
        {5000, 0, 5000000},
        {5000, 999, 5000000},
        {5000, 1001, 4995004},
        {0, 5000, 0},
        {INT64_MAX, 1000000, INT64_MAX},
        {INT64_MAX, 10000000, INT64_MAX / 10},
        {int64_t(1) << 62, 3000000000LL, (int64_t(1) << 62) / 3000},
    };
    for (const auto& c : cases) EXPECT_EQ(perSecond(c.nodes, c.us, 1000), c.nps) << c.nodes << " in " << c.us << " us";
}

// "go depth 1": the three lines of the iteration, then the best move, which is the one
// move of the principal variation.
TEST(SearchOutput, DepthOneShape) {
    SearchHarness h(START);
    h.search->setLimits(SearchLimits::toDepth(1));
    const std::vector<std::string>& lines = h.run();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "info depth 1");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        lines[1], m,
        std::regex(R"(info depth 1 score cp -?\d+ time (\d+) nodes (\d+) nps (\d+) pv ([a-h][1-8][a-h][1-8]))")))
        << lines[1];
    const std::string time = m[1], nodes = m[2], nps = m[3], move = m[4];
    EXPECT_EQ(lines[2], "info nodes " + nodes + " time " + time + " nps " + nps + " hashfull " +
                            std::to_string(h.table->hashFull()));
    EXPECT_EQ(nodes, std::to_string(h.search->nodes));
    EXPECT_EQ(lines[3], "bestmove " + move);
    EXPECT_FALSE(h.search->clock.searching->load()) << "the searching flag is cleared at the end";
}

TEST(SearchOutput, WithoutATableHashfullIsOne) {
    SearchHarness h(START);
    h.search->table = nullptr;
    h.search->setLimits(SearchLimits::toDepth(2));
    const std::vector<std::string>& lines = h.run();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[5].ends_with(" hashfull 1")) << lines[5];
}

TEST(SearchOutput, PrintInfoOffWritesOnlyBestmoveNone) {
    const struct {
        const char* fen;
        int depth;
        std::vector<std::string> lines;
    } cases[] = {{START, 2, {}},
                 {START, 0, {"bestmove (none)"}},
                 {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 2, {"bestmove (none)"}}};
    for (const auto& c : cases) {
        SearchHarness h(c.fen);
        h.search->printInfo = false;
        h.search->setLimits(SearchLimits::toDepth(c.depth));
        EXPECT_EQ(h.run(), c.lines) << c.fen << " depth " << c.depth;
    }
}

TEST(SearchOutput, DepthLimitBelowOneGivesNoMove) {
    for (int depth : {0, -3}) {
        SearchHarness h(START);
        h.search->setLimits(SearchLimits::toDepth(depth));
        EXPECT_EQ(h.run(), std::vector<std::string>{"bestmove (none)"}) << depth;
        EXPECT_EQ(h.search->nodes, 0);
    }
}

// A root without a legal move: every iteration has an empty line, the score shows the
// mate or the stalemate, the value never changes, so the stability stop ends an
// unlimited search after depth 10.
TEST(SearchOutput, RootWithoutMoves) {
    const struct {
        const char* fen;
        const char* score;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 60", "cp 0"},
        {"k7/8/1Q6/8/8/8/8/6K1 b - - 0 60", "cp 0"},
    };
    for (const auto& c : cases) {
        for (int depth : {3, 80}) {
            SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
            SearchHarness h(c.fen);
            h.search->setLimits(SearchLimits::toDepth(depth));
            const std::vector<std::string>& lines = h.run();
            const std::vector<std::string> second = scoreLines(lines);
            ASSERT_EQ(second.size(), depth == 3 ? 3u : 10u);
            for (size_t i = 0; i < second.size(); ++i) {
                EXPECT_TRUE(startsWith(second[i], "info depth " + std::to_string(i + 1) + " score " + c.score + " "))
                    << second[i];
                EXPECT_TRUE(second[i].ends_with(" pv")) << second[i];
            }
            EXPECT_EQ(bestmoveOf(lines), "bestmove (none)");
        }
    }
}

TEST(Search, MateScores) {
    const struct {
        const char* fen;
        int depth, score;
        const char* text;
        const char* bestmove;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, 19999, "mate 1", "bestmove a1a8"},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 4, -19998, "mate -1", "bestmove h8g8"},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 6, 19997, "mate 2", "bestmove f6f7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        SearchHarness h(c.fen);
        h.search->setLimits(SearchLimits::toDepth(c.depth));
        const std::vector<std::string>& lines = h.run();
        EXPECT_EQ(h.search->getScore(), c.score);
        ASSERT_FALSE(scoreLines(lines).empty());
        EXPECT_NE(scoreLines(lines).back().find(std::string(" score ") + c.text + " "), std::string::npos)
            << scoreLines(lines).back();
        EXPECT_EQ(bestmoveOf(lines), c.bestmove);
    }
}

// Draws below the root score 0 at once; at the root they are ignored. Each position is
// searched at ply 1 (as a leaf and at depth 3) and at ply 0 as a leaf, whose value
// without the draw is the quiescence value.
TEST(Search, DrawsBelowTheRoot) {
    const std::string shuffle = "b1c3 e8d8 c3b1 d8e8 ";
    const struct {
        const char* what;
        const char* fen;
        std::string moves;
        bool draw;
    } cases[] = {
        {"standing twice before", "4k3/8/8/8/8/8/8/QN2K3 w - - 0 1", shuffle + shuffle + "b1c3", true},
        {"standing once before", "4k3/8/8/8/8/8/8/QN2K3 w - - 0 1", shuffle + "b1c3", false},
        // The FEN's own entry holds the true key, which no later entry matches: the
        // position has been reached by moves only once before.
        {"FEN position reached twice more", "4k3/8/8/8/8/8/8/QN2K3 w - - 0 1", shuffle + shuffle, false},
        {"FEN position reached three times more", "4k3/8/8/8/8/8/8/QN2K3 w - - 0 1", shuffle + shuffle + shuffle, true},
        {"half-move clock 100", "4k3/8/8/8/8/8/8/QN2K3 w - - 100 70", "", true},
        {"half-move clock 99", "4k3/8/8/8/8/8/8/QN2K3 w - - 99 70", "", false},
        {"clock reaching 100 by a move", "4k3/8/8/8/8/8/8/QN2K3 w - - 99 70", "b1c3", true},
        {"king and knight", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "", true},
        {"king and bishop, black to move", "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", "", true},
        {"king against king and knight", "4kn2/8/8/8/8/8/8/4K3 w - - 0 1", "", true},
        {"bare kings", "k7/8/8/8/4K3/8/8/8 w - - 0 60", "", false},
        {"two knights", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "", false},
        {"knight against knight", "4kn2/8/8/8/8/8/8/1N2K3 w - - 0 1", "", false},
        {"king and rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", false},
        {"king and pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board = boardFromFen(c.fen);
        board.playMoves(c.moves);
        SearchHarness h(board);
        PvLine line;
        const int leaf = h.search->quiescence(h.board, -MATE_SCORE, MATE_SCORE, MAX_QUIESCENCE, line);
        ASSERT_NE(leaf, 0) << "the case needs a position that does not evaluate to 0";
        EXPECT_EQ(h.searchNode(-MATE_SCORE, MATE_SCORE, 0, 1, line), c.draw ? 0 : leaf);
        if (c.draw) {  // before any node is counted, whatever the depth
            const int64_t before = h.search->nodes;
            EXPECT_EQ(h.searchNode(-MATE_SCORE, MATE_SCORE, 3, 1, line), 0);
            EXPECT_EQ(h.search->nodes, before);
        }
        EXPECT_EQ(h.searchNode(-MATE_SCORE, MATE_SCORE, 0, 0, line), leaf);
    }
}

// The repeated position as the root of a search is searched normally: a queen up, the
// side to move finds a winning score and a move.
TEST(Search, RepeatedRootIsSearched) {
    ensureKeys();
    Board board;
    board.setFen("4k3/8/8/8/8/8/8/QN2K3 w - - 0 1");
    board.playMoves("b1c3 e8d8 c3b1 d8e8 b1c3 e8d8 c3b1 d8e8 b1c3 e8d8 c3b1 d8e8");
    SearchHarness h(board);
    h.search->setLimits(SearchLimits::toDepth(4));
    const std::vector<std::string>& lines = h.run();
    EXPECT_GT(h.search->getScore(), 500);
    EXPECT_TRUE(startsWith(bestmoveOf(lines), "bestmove ")) << bestmoveOf(lines);
    EXPECT_NE(bestmoveOf(lines), "bestmove (none)");
}

// Eleven equal root values in a row end the search when the eleventh returns; that
// iteration is not adopted and the answer is the move of the one before.
TEST(Search, StabilityStop) {
    const struct {
        const char* fen;
        size_t adopted;  // iterations printed
    } cases[] = {
        {"8/8/8/4k3/8/8/3K4/6N1 w - - 0 60", 10},  // every move draws: 0 from depth 1
        {"8/8/8/4k3/8/8/3K4/5B2 b - - 0 60", 10},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 11},  // the mate in one is seen from depth 2
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 12},         // being mated in one, seen from depth 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        SearchHarness h(c.fen);
        const std::vector<std::string>& lines = h.run();
        const std::vector<std::string> first = firstLines(lines), second = scoreLines(lines);
        ASSERT_EQ(first.size(), c.adopted);
        EXPECT_EQ(first.back(), "info depth " + std::to_string(c.adopted));
        ASSERT_EQ(second.size(), c.adopted);
        const std::vector<std::string> pv = pvMoves(second.back());
        ASSERT_FALSE(pv.empty());
        EXPECT_EQ(bestmoveOf(lines), "bestmove " + pv[0]);
    }
}

// The stop test: at once when the flag is clear; else only a timed search whose
// deadline has passed stops, however many calls the test skips the clock for.
TEST(Search, StopTest) {
    constexpr int64_t FAR = int64_t(1) << 40, NOW = 0;
    const struct {
        bool flag, timed, infinite;
        int64_t budget;
        bool stops;
    } cases[] = {
        {false, false, false, FAR, true}, {false, true, true, FAR, true},   {false, true, false, FAR, true},
        {false, false, true, NOW, true},  {true, false, false, NOW, false}, {true, true, true, NOW, false},
        {true, false, true, NOW, false},  {true, true, false, FAR, false},  {true, true, false, NOW, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " timed " << c.timed << " infinite " << c.infinite
                                        << " budget " << c.budget);
        SearchLimits l;
        l.named.moveTime = c.timed;
        l.infinite = c.infinite;
        SearchClock clock;
        clock.setLimits(l, c.budget, FIRST_ITERATION_GRACE_MS);
        clock.start(SearchClock::nowMs());
        // The clock may be read only every few hundred calls.
        bool stopped = false;
        for (int i = 0; i < 20000 && !stopped; ++i) stopped = clock.shouldStop(c.flag, 0);
        EXPECT_EQ(stopped, c.stops);
    }
}

// A node limit ends the search once the count is reached, noticed where the deadline
// would be: the search runs past it by less than a poll interval of the stop test, and
// the answer is the last completed iteration. Depth 1 always completes.
TEST(Search, NodeLimit) {
    constexpr int64_t POLL_SLACK = 1024;
    for (const int64_t limit : {int64_t(1), int64_t(2000), int64_t(30000), int64_t(200000)}) {
        SCOPED_TRACE(limit);
        SearchHarness h(KIWIPETE);
        SearchLimits l;
        l.nodes = limit;
        h.search->setLimits(l);
        const std::vector<std::string>& lines = h.run();
        const std::vector<std::string> second = scoreLines(lines);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(bestmoveOf(lines), "bestmove " + pvMoves(second.back()).front());
        if (second.size() == 1 && h.search->nodes > limit) continue;  // depth 1 completed beyond it
        EXPECT_GE(h.search->nodes, limit);
        EXPECT_LT(h.search->nodes, limit + POLL_SLACK);
    }
    // Without a limit the same search ends only at its depth.
    SearchHarness h(KIWIPETE);
    h.search->setLimits(SearchLimits::toDepth(3));
    EXPECT_EQ(scoreLines(h.run()).size(), 3u);
}

// A search told to stop before it starts, or given 1 ms, still completes depth 1 and
// answers with a legal move.
TEST(Search, FirstIterationAlwaysCompletes) {
    for (const char* fen : {START, KIWIPETE, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        for (bool preStopped : {true, false}) {
            SCOPED_TRACE(std::string(fen) + (preStopped ? ", stopped before the start" : ", 1 ms"));
            SearchHarness h(fen);
            std::atomic<bool> flag{!preStopped};
            h.search->clock.searching = &flag;
            SearchLimits l = SearchLimits::toDepth(40);
            l.named.moveTime = !preStopped;
            h.search->setLimits(l, preStopped ? 0 : 1);
            const std::vector<std::string>& lines = h.run();
            const std::vector<std::string> second = scoreLines(lines);
            ASSERT_FALSE(second.empty());
            if (preStopped) {
                EXPECT_EQ(second.size(), 1u);
            }
            EXPECT_TRUE(startsWith(second[0], "info depth 1 ")) << second[0];
            const std::string best = bestmoveOf(lines);
            ASSERT_TRUE(startsWith(best, "bestmove ")) << best;
            EXPECT_EQ(best, "bestmove " + pvMoves(second.back()).at(0));
            Board b = h.board;
            EXPECT_TRUE(playIfLegal(b, best.substr(9))) << best;
            EXPECT_FALSE(flag.load());
        }
    }
}

// Every printed principal variation can be played from the root, at every depth.
TEST(Search, PrintedLinesAreLegal) {
    for (const char* fen : benchPositions()) {
        SCOPED_TRACE(fen);
        SearchHarness h(fen, 16);
        h.search->setLimits(SearchLimits::toDepth(6));
        const std::vector<std::string>& lines = h.run();
        EXPECT_TRUE(pvsAreLegal(h.board, lines));
        const std::vector<std::string> second = scoreLines(lines);
        ASSERT_FALSE(second.empty());
        const std::vector<std::string> pv = pvMoves(second.back());
        EXPECT_EQ(bestmoveOf(lines), pv.empty() ? "bestmove (none)" : "bestmove " + pv[0]);
    }
}

// What a node leaves in the table: the exact score and its best move when a move
// raised alpha, alpha as an upper bound when none did, a lower bound on a cut-off.
TEST(Search, NodeStoresItsResult) {
    const struct {
        const char* what;
        int alpha, beta;
        int flag;
    } cases[] = {
        {"inside the window", -MATE_SCORE, MATE_SCORE, EXACT},
        {"every move fails low", 5000, 6000, UPPER_BOUND},
        {"the first move fails high", -6000, -5000, LOWER_BOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SearchHarness h("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        PvLine pv;
        const int v = h.searchNode(c.alpha, c.beta, 3, 1, pv, NodeKind::NULL_MOVE_SEARCH);
        HashData entry{};
        ASSERT_TRUE(h.table->probe(h.board.key, 1, entry));
        EXPECT_EQ(entry.flag, c.flag);
        EXPECT_EQ(entry.depth, 3);
        EXPECT_EQ(entry.score, v);
        if (c.flag == EXACT) {
            EXPECT_GT(v, c.alpha);
            EXPECT_LT(v, c.beta);
            ASSERT_GE(pv.count, 1);
            EXPECT_TRUE(entry.move.sameAs(pv.moves[0])) << entry.move.toString() << " vs " << pv.moves[0].toString();
        } else {
            EXPECT_EQ(v, c.flag == UPPER_BOUND ? c.alpha : c.beta);
        }
    }
}

// Late quiet moves are searched shallower only inside null-move searches. The depth
// each child was searched to is read back from the table, where every child stores
// its own result last. White to move has two captures (d4xc5, d4xe5) and six pawn
// steps; its king has no legal move and nothing gives check, so no child is extended
// and no later child's subtree can reach an earlier child's position.
TEST(Search, LateQuietMovesReducedInsideNullMoveSearches) {
    constexpr const char* FEN = "1r5k/8/8/2npn3/3P4/P1P1PPPP/7r/K7 w - - 0 40";
    const struct {
        NodeKind kind;                 // whether the node may try a null move, never an internal search
        std::vector<int> childDepths;  // in the order the node searches its moves
    } cases[] = {
        {NodeKind::NO_SHORTCUTS, {4, 4, 4, 4, 3, 2, 1, 0}},
        {NodeKind::INTERNAL_SEARCH, {4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind == NodeKind::INTERNAL_SEARCH ? "main line" : "inside a null-move search");
        SearchHarness h(FEN, 256);
        MoveIterator list;
        generatePvMoves(list, h.board, h.search->evaluator, h.search->stack[1], h.search->history);
        std::vector<std::string> legal;
        std::vector<uint64_t> childKeys;
        for (const Move& m : readOrder(list)) {
            Board b = h.board;
            MoveBackup backup;
            b.doMove(m, backup);
            if (b.isAttacked(WHITE, KING)) continue;
            ASSERT_FALSE(b.isAttacked(BLACK, KING)) << m.toString() << " gives check";
            legal.push_back(m.toString());
            childKeys.push_back(b.key);
        }
        ASSERT_EQ(legal, (std::vector<std::string>{"d4c5", "d4e5", "a3a4", "c3c4", "e3e4", "f3f4", "g3g4", "h3h4"}));

        PvLine pv;
        h.searchNode(-MATE_SCORE, MATE_SCORE, 5, 1, pv, c.kind);
        for (size_t i = 0; i < childKeys.size(); ++i) {
            HashData entry{};
            ASSERT_TRUE(h.table->probe(childKeys[i], 2, entry)) << legal[i];
            EXPECT_EQ(entry.depth, c.childDepths[i]) << legal[i];
        }
    }
}

// The same search twice, the second time on the same search object after the first
// has left its killers, history and counters behind, each time with a fresh table.
TEST(Search, Deterministic) {
    for (const char* fen : {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "3r2k1/p2r1p1p/1p2p1p1/q4n2/3P4/PQ5P/1P1RNPP1/3R2K1 b - - 0 25"}) {
        SCOPED_TRACE(fen);
        SearchHarness h(fen);
        h.search->setLimits(SearchLimits::toDepth(5));
        std::atomic<bool> flag;
        h.search->clock.searching = &flag;
        std::vector<std::string> runs[2];
        for (std::vector<std::string>& run : runs) {
            flag = true;  // as the agent sets it for every search
            h.table = std::make_unique<TranspositionTable>("DefaultHashTable", 64);
            h.search->table = h.table.get();
            for (const std::string& l : h.run())
                if (!startsWith(l, "info currmove ")) run.push_back(withoutClock(l));
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

}  // namespace
