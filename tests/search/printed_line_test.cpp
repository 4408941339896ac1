// The principal variation as printed: it ends after a move that draws by threefold
// repetition or by the fifty-move rule in the game that led to the root, and a mate
// line holds no more moves than the mate takes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/gamerecord.h"
#include "search_support.h"

namespace {

// The moves of the text as a line from `root` (each one generated there).
PvLine lineOf(const Board& root, const std::string& moves) {
    Board b = root;
    PvLine pv;
    std::istringstream in(moves);
    for (std::string m; in >> m;) {
        pv.moves[pv.count] = findMove(b, m);
        MoveBackup backup;
        b.doMove(pv.moves[pv.count++], backup);
    }
    return pv;
}

TEST(PrintedLine, EndsWhereTheGameIsDrawn) {
    const std::string shuffle = "b1c3 e8d8 c3b1 d8e8 ";
    const std::string queenAndKnight = "4k3/8/8/8/8/8/8/QN2K3 w - - 0 1";
    const struct {
        const char* what;
        std::string fen;
        std::string game;  // moves played from the FEN up to the root
        std::string line;
        std::string printed;
    } cases[] = {
        // The FEN's own position counts: it stands a third time after eight moves.
        {"threefold along the line", queenAndKnight, "", shuffle + shuffle + "b1c3", shuffle + shuffle},
        {"threefold with the game's positions", queenAndKnight, shuffle, shuffle + "b1c3", shuffle},
        // The FEN's position stands a third time three moves after the root.
        {"a position of the game other than the root", queenAndKnight, shuffle + "b1c3", "e8d8 c3b1 d8e8 b1c3 e8d8",
         "e8d8 c3b1 d8e8"},
        {"twice is no draw", queenAndKnight, "", shuffle + "b1c3", shuffle + "b1c3"},
        {"the hundredth half-move", "4k3/8/8/8/8/8/8/QN2K3 w - - 97 80", "", shuffle, "b1c3 e8d8 c3b1"},
        {"a pawn move starts the count again", "4k3/8/8/8/8/8/P7/QN2K3 w - - 98 80", "", "a2a3 e8d8 b1c3 d8e8",
         "a2a3 e8d8 b1c3 d8e8"},
        // After d7d5 white can take en passant: the root differs from the same pieces
        // later, so the first position to stand three times is the one after b1c3.
        {"an en-passant capture makes a position differ", "4k3/3p4/8/4P3/8/8/8/QN2K3 b - - 0 1", "d7d5",
         shuffle + shuffle + shuffle, shuffle + shuffle + "b1c3"},
        {"an en-passant square no pawn can use", "4k3/3p4/8/8/8/8/8/QN2K3 b - - 0 1", "d7d5",
         shuffle + shuffle + shuffle, shuffle + shuffle},
        {"an en-passant capture that would expose the king", "4k3/3p4/8/K3P2r/8/8/8/1N6 b - - 0 1", "d7d5",
         shuffle + shuffle + shuffle, shuffle + shuffle},
        // The king's walk gives up castling: the root never stands again, and the first
        // position to stand three times is the one after e1f1.
        {"castling rights make a position differ", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "",
         "e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8", "e1f1 e8d8 f1e1 d8e8 e1f1 e8d8 f1e1 d8e8 e1f1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board root = boardFromFen(c.fen);
        GameRecord game(root);
        ASSERT_EQ(root.playMoves(c.game, &game), "");
        const std::string printed = SimplePVSearch::printedLine(root, lineOf(root, c.line), game, PvLine::MAX_PLY);
        std::string expected;
        std::istringstream in(c.printed);
        for (std::string m; in >> m;) expected += " " + m;
        EXPECT_EQ(printed, expected);
    }
}

TEST(PrintedLine, HoldsNoMoreMovesThanTheMateTakes) {
    const struct {
        int score, moves;
    } cases[] = {{19999, 1},  {19997, 3},  {19995, 5},   {19998, 1}, {-19998, 2}, {-19996, 4},
                 {-19997, 2}, {19700, 80}, {-19700, 80}, {0, 80},    {-19999, 0}};
    for (const auto& c : cases) EXPECT_EQ(SimplePVSearch::mateLineLength(c.score), c.moves) << c.score;

    const Board root = boardFromFen("4k3/8/8/8/8/8/8/QN2K3 w - - 0 1");
    EXPECT_EQ(SimplePVSearch::printedLine(root, lineOf(root, "b1c3 e8d8 c3b1 d8e8"), GameRecord(root), 3),
              " b1c3 e8d8 c3b1");
}

// A game record keeps what a repetition needs and no more: a capture or pawn move drops
// everything before it, and a game of any length fills at most its capacity.
TEST(PrintedLine, GameRecordStaysBounded) {
    Board b = boardFromFen("4k3/8/8/8/8/8/p7/QN2K3 w - - 0 1");
    GameRecord game(b);
    ASSERT_EQ(b.playMoves("b1c3 e8d8 c3b1 d8e8", &game), "");
    EXPECT_EQ(game.size(), 5);
    ASSERT_EQ(b.playMoves("a1a2", &game), "");
    EXPECT_EQ(game.size(), 1);
    EXPECT_EQ(game.occurrences(RulePosition(b)), 1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(b.playMoves("e8d8 b1c3 d8e8 c3b1", &game), "");
    EXPECT_EQ(game.size(), GameRecord::CAPACITY);
    EXPECT_EQ(game.occurrences(RulePosition(b)), GameRecord::CAPACITY / 4);
}

}  // namespace
