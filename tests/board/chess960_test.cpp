// Chess960 rules on the board: the castling field read by rook files, the castling test,
// making and taking back a castling, the rights a move takes away, castling text, and
// the repetition rule's view of the rights' rooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/gamerecord.h"
#include "test_support.h"

namespace {

constexpr Square NONE = NO_SQUARE;

// The rook of each right (white king side, white queen side, black king side, black
// queen side), NONE where the right is not held.
std::vector<Square> rightRooks(const Board& b) {
    std::vector<Square> rooks;
    for (const Color c : {WHITE, BLACK})
        for (const int side : {KING_SIDE, QUEEN_SIDE})
            rooks.push_back(b.castleRights[c] & side ? b.castlingWay(c, side).rook : NONE);
    return rooks;
}

// Each form of the castling field: Shredder-FEN, X-FEN, inner rooks named by file, the
// forms mixed and in any order; letters without their king or rook on the first rank
// give nothing.
TEST(Chess960Fen, CastlingFieldNamesTheRooks) {
    const struct {
        const char* fen;
        std::vector<Square> rooks;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", {sq("h1"), sq("a1"), sq("h8"), sq("a8")}},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {sq("h1"), sq("a1"), sq("h8"), sq("a8")}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", {sq("h1"), sq("f1"), sq("h8"), sq("f8")}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 0 1", {sq("h1"), sq("f1"), sq("h8"), sq("f8")}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w fhFH - 0 1", {sq("h1"), sq("f1"), sq("h8"), sq("f8")}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KFqh - 0 1", {sq("h1"), sq("f1"), sq("h8"), sq("f8")}},
        // Two rooks on one side: K is the outer one, a file letter the inner one.
        {"r3k1rr/8/8/8/8/8/8/RR2K1R1 w KQkq - 0 1", {sq("g1"), sq("a1"), sq("h8"), sq("a8")}},
        {"r3k1rr/8/8/8/8/8/8/RR2K1R1 w GBgq - 0 1", {sq("g1"), sq("b1"), sq("g8"), sq("a8")}},
        // One letter a side: the last one read.
        {"r3k1rr/8/8/8/8/8/8/RR2K1R1 w ABk - 0 1", {NONE, sq("b1"), sq("h8"), NONE}},
        // No rook on the named file, on the king's side or at all; a letter for the
        // other colour's rank; the king's own file.
        {"4k3/8/8/8/8/8/8/R3K3 w HKk - 0 1", {NONE, NONE, NONE, NONE}},
        {"4k3/8/8/8/8/8/7R/R3K3 w HAa - 0 1", {NONE, sq("a1"), NONE, NONE}},
        {"r3k3/8/8/8/8/8/8/R3K3 w EeAa - 0 1", {NONE, sq("a1"), NONE, sq("a8")}},
        // A king off its first rank, or none: no right for that colour.
        {"r3k2r/8/8/8/8/8/4K3/R6R w HAha - 0 1", {NONE, NONE, sq("h8"), sq("a8")}},
        {"r6r/8/8/8/8/8/8/R3K2R w HAha - 0 1", {sq("h1"), sq("a1"), NONE, NONE}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {NONE, NONE, NONE, NONE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen, true);
        EXPECT_TRUE(board.chess960);
        EXPECT_EQ(rightRooks(board), c.rooks);
        EXPECT_TRUE(board.isConsistent());
        // The key is that of the right bits, whatever rooks hold them.
        EXPECT_EQ(board.key, board.computeKey());
    }
}

// Under standard rules the field reads as it always has: file letters give nothing, and
// the rights castle with the corner rooks, written as the king's two-square step.
TEST(Chess960Fen, StandardRulesReadTheFieldAsBefore) {
    const Board shredder = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_FALSE(shredder.chess960);
    EXPECT_EQ(shredder.castleRights[WHITE], NO_CASTLE);
    EXPECT_EQ(shredder.castleRights[BLACK], NO_CASTLE);
    const Board standard = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(rightRooks(standard), (std::vector<Square>{sq("h1"), sq("a1"), sq("h8"), sq("a8")}));
    EXPECT_EQ(standard.castlingWay(WHITE, KING_SIDE).moveTo, sq("g1"));
    EXPECT_EQ(standard.castlingWay(BLACK, QUEEN_SIDE).moveTo, sq("c8"));
    // The same position under Chess960 rules castles as the king taking its rook.
    const Board chess960 = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true);
    EXPECT_EQ(chess960.castlingWay(WHITE, KING_SIDE).moveTo, sq("h1"));
    EXPECT_EQ(chess960.castlingWay(BLACK, QUEEN_SIDE).moveTo, sq("a8"));
    // A board read under one set of rules and then the other is the board read so.
    Board reread = chess960;
    reread.setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false);
    EXPECT_TRUE(sameBoard(reread, standard));
}

TEST(Chess960Fen, CastlingFieldNamesFiles) {
    const struct {
        const char* fen;
        bool files;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true},
        {"r3k1rr/8/8/8/8/8/8/RR2K1R1 w KQkg - 0 1", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K3 w", false},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Board::castlingFieldNamesFiles(c.fen), c.files) << c.fen;
}

// The squares from the king and from the rook to their targets must hold nothing else,
// and none the king stands on, crosses or reaches may be attacked, tested with the rook
// lifted; a square only the rook crosses may be attacked.
TEST(Chess960Castling, WhenCastlingIsAllowed) {
    const struct {
        const char* fen;
        Color color;
        int side;
        bool allowed;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/1K3R2 w F - 0 1", WHITE, KING_SIDE, true},
        {"4k3/8/8/8/8/8/8/1K1N1R2 w F - 0 1", WHITE, KING_SIDE, false},  // d1 on the king's way
        {"4k3/8/8/8/8/8/8/1K3RN1 w F - 0 1", WHITE, KING_SIDE, false},   // g1, the king's target
        {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", WHITE, KING_SIDE, true},      // the rook onto the king's f1
        {"4k3/8/8/8/8/8/8/R5K1 w A - 0 1", WHITE, QUEEN_SIDE, true},
        {"4k3/8/8/8/8/8/8/RN4K1 w A - 0 1", WHITE, QUEEN_SIDE, false},  // b1, only on the rook's way
        {"4k3/8/8/8/8/8/b7/R5K1 w A - 0 1", WHITE, QUEEN_SIDE, true},   // b1 attacked, only the rook's
        {"4k3/8/8/8/8/8/8/R5K1 w A - 0 1", WHITE, KING_SIDE, false},    // no right on that side
        {"5rk1/8/8/8/8/8/8/6KR w H - 0 1", WHITE, KING_SIDE, true},     // f1 attacked, only the rook's
        {"4k3/8/8/8/8/8/8/r5KR w H - 0 1", WHITE, KING_SIDE, false},    // the king in check
        {"4kr2/8/8/8/8/8/8/1K5R w H - 0 1", WHITE, KING_SIDE, false},   // f1, crossed by the king
        {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", WHITE, QUEEN_SIDE, false},   // c1 seen past the lifted rook
        {"1rk5/8/8/8/8/8/8/R3K3 b b - 0 1", BLACK, QUEEN_SIDE, true},
        {"Rrk5/8/8/8/8/8/8/4K3 b b - 0 1", BLACK, QUEEN_SIDE, false},  // c8 seen past the lifted rook
        {"rRk5/8/8/8/8/8/8/4K3 b b - 0 1", BLACK, QUEEN_SIDE, false},  // b8's rook is white: no right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen, true);
        EXPECT_EQ(board.canCastle(c.color, c.side), c.allowed);
        const CastlingWay& way = board.castlingWay(c.color, c.side);
        const std::string text = std::string(squareNames[way.king]) + squareNames[way.rook];
        const auto texts = moveTexts(generateAll(board));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), c.allowed && c.color == board.sideToMove ? 1 : 0);
    }
}

// A castling lifts the king and the rook and puts both on their targets; it takes
// nothing, the half-move clock goes on, the mover's rights go and its castled flag is
// set; taking it back restores the board exactly.
TEST(Chess960Castling, MakeAndUndo) {
    const struct {
        const char* fen;
        const char* move;
        Square king, rook;  // after the move
    } cases[] = {
        {"4k3/8/8/8/8/8/8/1K3R2 w F - 3 20", "b1f1", sq("g1"), sq("f1")},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 3 20", "f1g1", sq("g1"), sq("f1")},
        {"4k3/8/8/8/8/8/8/6KR w H - 3 20", "g1h1", sq("g1"), sq("f1")},
        {"4k3/8/8/8/8/8/8/R2K4 w A - 3 20", "d1a1", sq("c1"), sq("d1")},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 3 20", "d1c1", sq("c1"), sq("d1")},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20", "e8h8", sq("g8"), sq("f8")},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20", "e8a8", sq("c8"), sq("d8")},
        {"2r1k1r1/8/8/8/8/8/8/R3K2R b KQgc - 3 20", "e8g8", sq("g8"), sq("f8")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Board board = boardFromFen(c.fen, true);
        const Board before = board;
        const Color mover = board.sideToMove;
        MoveBackup backup;
        ASSERT_TRUE(playMove(board, c.move, backup));
        EXPECT_EQ(board.squares[c.king], pieceByColorAndType[mover][KING]);
        EXPECT_EQ(board.squares[c.rook], pieceByColorAndType[mover][ROOK]);
        EXPECT_EQ(board.piecesOf(mover, KING), bit(c.king));
        EXPECT_EQ(popcount(board.piecesOf(mover, ROOK)), popcount(before.piecesOf(mover, ROOK)));
        EXPECT_EQ(popcount(board.occupancy()), popcount(before.occupancy()));
        EXPECT_TRUE(board.castled[mover]);
        EXPECT_EQ(board.castleRights[mover], NO_CASTLE);
        EXPECT_EQ(board.castleRights[mover ^ 1], before.castleRights[mover ^ 1]);
        EXPECT_EQ(board.halfMoveClock, before.halfMoveClock + 1);
        EXPECT_FALSE(backup.hasCapture);
        EXPECT_TRUE(backup.castled());
        EXPECT_TRUE(board.isConsistent());
        board.undoMove(backup);
        EXPECT_TRUE(sameBoard(before, board));
    }
}

// A right goes when its king moves or its rook leaves its square or is taken there; the
// other rook of the same side keeps nothing, as it holds no right.
TEST(Chess960Castling, RightsLost) {
    const char* twoRooks = "rr2k1r1/8/8/8/8/8/8/RR2K1R1 w BGbg - 0 1";
    const struct {
        const char* fen;
        std::vector<std::string> moves;
        std::vector<Square> rooks;
    } cases[] = {
        {twoRooks, {}, {sq("g1"), sq("b1"), sq("g8"), sq("b8")}},
        {twoRooks, {"a1a2"}, {sq("g1"), sq("b1"), sq("g8"), sq("b8")}},
        {twoRooks, {"b1b2"}, {sq("g1"), NONE, sq("g8"), sq("b8")}},
        {twoRooks, {"g1g7", "b8b1"}, {NONE, NONE, sq("g8"), NONE}},
        {twoRooks, {"e1d1"}, {NONE, NONE, sq("g8"), sq("b8")}},
        {twoRooks, {"g1g8"}, {NONE, sq("b1"), NONE, sq("b8")}},
        {twoRooks, {"b1b8", "a8b8"}, {sq("g1"), NONE, sq("g8"), NONE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = boardFromFen(c.fen, true);
        for (const std::string& m : c.moves) {
            MoveBackup backup;
            ASSERT_TRUE(playMove(board, m, backup)) << m;
        }
        EXPECT_EQ(rightRooks(board), c.rooks);
        EXPECT_EQ(board.key, board.computeKey());
    }
}

// Under Chess960 rules castling is read as the king taking its own rook, and as e1g1,
// e1c1, e8g8 or e8c8 when the king stands on e1 (e8) and the right's rook in its
// corner; under standard rules king-takes-rook text is no move.
TEST(Chess960Text, CastlingTextForms) {
    const char* standard = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* innerRooks = "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 0 1";
    const struct {
        const char* fen;
        bool chess960;
        const char* moves;
        const char* rejected;  // the token that ends the list, "" when all are played
        Square whiteKing, blackKing;
    } cases[] = {
        {standard, true, "e1h1 e8a8", "", sq("g1"), sq("c8")},
        {standard, true, "e1g1 e8c8", "", sq("g1"), sq("c8")},
        {standard, true, "e1c1 e8g8", "", sq("c1"), sq("g8")},
        {standard, false, "e1g1 e8c8", "", sq("g1"), sq("c8")},
        {standard, false, "e1h1", "e1h1", sq("e1"), sq("e8")},
        {standard, false, "e1g1 e8a8", "e8a8", sq("g1"), sq("e8")},
        // With the rooks off the corners e1g1 is the king taking the g1 rook, and e1c1
        // (the king's target, no rook there) is no move.
        {innerRooks, true, "e1g1 e8b8", "", sq("g1"), sq("c8")},
        {innerRooks, true, "e1c1", "e1c1", sq("e1"), sq("e8")},
        {innerRooks, true, "e1b1 e8c8", "e8c8", sq("c1"), sq("e8")},
        // Without the right, e1g1 is no castling.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", true, "e1g1", "e1g1", sq("e1"), sq("e8")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.chess960 ? " (Chess960) " : " ") + c.moves);
        Board board = boardFromFen(c.fen, c.chess960);
        EXPECT_EQ(board.playMoves(c.moves), c.rejected);
        EXPECT_EQ(board.piecesOf(WHITE, KING), bit(c.whiteKing));
        EXPECT_EQ(board.piecesOf(BLACK, KING), bit(c.blackKing));
        EXPECT_TRUE(board.isConsistent());
    }
    // The generated castling is written as the king taking its rook.
    EXPECT_TRUE(isLegalMove(boardFromFen(standard, true), "e1h1"));
    EXPECT_FALSE(isLegalMove(boardFromFen(standard, true), "e1g1"));
    EXPECT_TRUE(isLegalMove(boardFromFen(standard), "e1g1"));
}

// Two positions that differ only in the rook that holds a right share a key but are
// different positions for the repetition rule.
TEST(Chess960Repetition, TheRightsRooksTell) {
    const Board outer = boardFromFen("4k3/8/8/8/8/8/8/4K1RR w H - 0 1", true);
    const Board inner = boardFromFen("4k3/8/8/8/8/8/8/4K1RR w G - 0 1", true);
    EXPECT_EQ(outer.key, inner.key);
    EXPECT_FALSE(RulePosition(outer) == RulePosition(inner));
    EXPECT_TRUE(RulePosition(outer) == RulePosition(boardFromFen("4k3/8/8/8/8/8/8/4K1RR w K - 0 1", true)));
    // Without the right the rooks are not compared.
    const Board none = boardFromFen("4k3/8/8/8/8/8/8/4K1RR w - - 0 1", true);
    EXPECT_TRUE(RulePosition(none) == RulePosition(boardFromFen("4k3/8/8/8/8/8/8/4K1RR w - - 0 1")));
}

}  // namespace
