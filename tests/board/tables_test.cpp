// The constant lookup tables and the text form of moves.
#include <gtest/gtest.h>

#include <string>

#include "board/bits.h"
#include "board/board.h"
#include "board/tables.h"
#include "test_support.h"

namespace {

// Squares number upwards along each rank, so file is s % 8 and rank is s / 8: square 28 gives 4
// and 3, which spells "e4". The char casts are required, because braces reject narrowing from int.
TEST(BoardTables, SquareNamesRunRankByRankFromA1) {
    for (Square s = 0; s < 64; ++s) {
        const std::string expected{char('a' + s % 8), char('1' + s / 8)};
        EXPECT_EQ(squareNames[s], expected) << s;
    }
    EXPECT_STREQ(squareNames[0], "a1");
    EXPECT_STREQ(squareNames[7], "h1");
    EXPECT_STREQ(squareNames[56], "a8");
    EXPECT_STREQ(squareNames[63], "h8");
}

// The table is pure geometry, with no look at occupancy. The double step appears only from the
// colour's own second rank, edge files lose one capture, and the last rank yields an empty set. A
// white pawn on a1, where no game puts one, still gets its single step and one capture.
TEST(BoardTables, PawnMovesHoldPushesAndCaptures) {
    struct Case {
        Color color;
        const char* square;
        Bitboard expected;
    } cases[] = {
        {WHITE, "a2", squaresOf({"a3", "b3", "a4"})},
        {WHITE, "e2", squaresOf({"d3", "e3", "f3", "e4"})},
        {WHITE, "a1", squaresOf({"a2", "b2"})},
        {WHITE, "h7", squaresOf({"g8", "h8"})},
        {WHITE, "e5", squaresOf({"d6", "e6", "f6"})},
        {WHITE, "a8", 0},
        {BLACK, "e7", squaresOf({"d6", "e6", "f6", "e5"})},
        {BLACK, "a2", squaresOf({"a1", "b1"})},
        {BLACK, "h7", squaresOf({"g6", "h6", "h5"})},
        {BLACK, "h1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pawnMoves[c.color][sq(c.square)], c.expected) << c.color << " " << c.square;
    }
}

TEST(BoardTables, RaysAndMasks) {
    // Each number is rank * 8 + file counted from zero, so d4 is 3 * 8 + 3 = 27.
    const Square a1 = 0, h1 = 7, d4 = 27, a8 = 56, h8 = 63;
    EXPECT_EQ(rankRays[a1], squaresOf({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(fileRays[a1], squaresOf({"a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
    EXPECT_EQ(diagonalRays[a1], squaresOf({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    // A ray set leaves out its own square, so a corner that is alone on its diagonal has an empty
    // set rather than a single bit.
    EXPECT_EQ(diagonalRays[h1], 0u);
    EXPECT_EQ(diagonalRays[a8], 0u);
    EXPECT_EQ(antiDiagonalRays[a1], 0u);
    EXPECT_EQ(antiDiagonalRays[h8], 0u);
    EXPECT_EQ(antiDiagonalRays[h1], squaresOf({"g2", "f3", "e4", "d5", "c6", "b7", "a8"}));
    EXPECT_EQ(diagonalRays[d4], squaresOf({"a1", "b2", "c3", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(antiDiagonalRays[d4], squaresOf({"a7", "b6", "c5", "e3", "f2", "g1"}));
    for (Square s = 0; s < 64; ++s) {
        // Ranks and files have the same length from everywhere, 8 squares less the origin.
        // Diagonals vary in length, so no fixed count is checked for them.
        EXPECT_EQ(popcount(rankRays[s]), 7) << s;
        EXPECT_EQ(popcount(fileRays[s]), 7) << s;
        EXPECT_FALSE((rankRays[s] | fileRays[s] | diagonalRays[s] | antiDiagonalRays[s]) & bit(s)) << s;
        // The two masks split the board at s with no gap or overlap, and s itself falls in the
        // upper part. The corner checks after the loop fix the direction: nothing lies below a1,
        // and only h8 remains from h8 up.
        EXPECT_EQ(upperMask[s] | lowerMask[s], ~Bitboard(0)) << s;
        EXPECT_EQ(upperMask[s] & lowerMask[s], 0u) << s;
        EXPECT_TRUE(upperMask[s] & bit(s)) << s;
    }
    EXPECT_EQ(lowerMask[a1], 0u);
    EXPECT_EQ(upperMask[a1], ~Bitboard(0));
    EXPECT_EQ(upperMask[h8], bit(h8));
}

// Between two squares of one line lie the squares both rays from them cover; squares
// on no common line, and neighbours, have nothing between them.
TEST(BoardTables, BetweenSquares) {
    EXPECT_EQ(betweenSquares[sq("a1")][sq("h8")], squaresOf({"b2", "c3", "d4", "e5", "f6", "g7"}));
    EXPECT_EQ(betweenSquares[sq("e1")][sq("e8")], squaresOf({"e2", "e3", "e4", "e5", "e6", "e7"}));
    EXPECT_EQ(betweenSquares[sq("h1")][sq("a8")], squaresOf({"g2", "f3", "e4", "d5", "c6", "b7"}));
    EXPECT_EQ(betweenSquares[sq("f4")][sq("b4")], squaresOf({"c4", "d4", "e4"}));
    EXPECT_EQ(betweenSquares[sq("e4")][sq("e5")], 0u);
    EXPECT_EQ(betweenSquares[sq("e4")][sq("f6")], 0u);  // a knight's step
    EXPECT_EQ(betweenSquares[sq("a1")][sq("h2")], 0u);
    EXPECT_EQ(betweenSquares[sq("h1")][sq("a2")], 0u);  // no wrap round the board's edge
    // Pointers let the loop below run over the four tables without copying them.
    const std::array<const std::array<Bitboard, 64>*, 4> rays = {&rankRays, &fileRays, &diagonalRays,
                                                                 &antiDiagonalRays};
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            EXPECT_EQ(betweenSquares[a][b], betweenSquares[b][a]) << a << " " << b;
            // Stays empty when a equals b, since no ray holds its own origin. Two different
            // squares share at most one line, so at most one table adds anything.
            Bitboard expected = 0;
            for (const auto* r : rays)
                if ((*r)[a] & bit(b)) {
                    // The squares of the line on b's side of a and on a's side of b.
                    for (Bitboard x = (*r)[a] & (*r)[b]; x;) {
                        // Taking the bit out of x is what ends this loop, which has no step of its
                        // own.
                        const Square s = popLowest(x);
                        // Indices rise or fall steadily along a line, so a square lies between
                        // when it is below exactly one end. For d4 (27) and f6 (45), e5 (36) is
                        // below only f6 and counts, while b2 (9) is below both and is dropped.
                        if ((s < a) != (s < b)) expected |= bit(s);
                    }
                }
            EXPECT_EQ(betweenSquares[a][b], expected) << a << " " << b;
        }
}

TEST(BoardTables, LeaperAttacks) {
    EXPECT_EQ(knightAttacks[0], squaresOf({"b3", "c2"}));
    EXPECT_EQ(kingAttacks[63], squaresOf({"g8", "g7", "h7"}));
    // Totals catch a missing or extra target on squares not listed above. Each of the 8 knight
    // steps fits from 7 * 6 = 42 squares, giving 336.
    int knightTotal = 0, kingTotal = 0;
    for (Square s = 0; s < 64; ++s) {
        knightTotal += popcount(knightAttacks[s]);
        kingTotal += popcount(kingAttacks[s]);
    }
    // The number of (square, target) pairs on an 8x8 board.
    EXPECT_EQ(knightTotal, 336);
    // Four straight steps fit from 56 squares each and four diagonal ones from 49: 224 + 196 =
    // 420.
    EXPECT_EQ(kingTotal, 420);
}

TEST(BoardTables, PieceTables) {
    EXPECT_STREQ(pieceLetters, "PNBRQKpnbrqk ");
    for (Piece p = 0; p < NO_PIECE; ++p) {
        // Splitting a piece into colour and type and joining them again must give the same piece.
        EXPECT_EQ(pieceByColorAndType[pieceColor[p]][pieceTypeOf[p]], p) << p;
        EXPECT_EQ(pieceColor[p], p < 6 ? WHITE : BLACK) << p;
    }
    EXPECT_EQ(pieceColor[NO_PIECE], NO_COLOR);
    EXPECT_EQ(pieceTypeOf[NO_PIECE], NO_PIECE_TYPE);
    // The bound is inclusive, so the row without a colour is checked for the missing type too.
    for (PieceType t = 0; t <= NO_PIECE_TYPE; ++t) EXPECT_EQ(pieceByColorAndType[NO_COLOR][t], NO_PIECE);
}

// The text depends on the squares and the promotion piece: the letter is lower case for both
// colours, castling is written as the king's step, and a move without a type still prints. If
// either square is missing, the text is empty.
TEST(BoardMoveText, CoordinateNotation) {
    const Square e1 = 4, g1 = 6, e2 = 12, e4 = 28, e7 = 52, e8 = 60, b7 = 49, a8 = 56;
    struct Case {
        Move move;
        const char* text;
    } cases[] = {
        {Move(e2, e4, NO_PIECE, QUIET), "e2e4"},
        {Move(e1, g1, NO_PIECE, QUIET), "e1g1"},
        {Move(e7, e8, WHITE_KNIGHT, PROMOTION), "e7e8n"},
        {Move(e7, e8, BLACK_KNIGHT, PROMOTION), "e7e8n"},
        {Move(b7, a8, WHITE_QUEEN, PROMOTION_CAPTURE), "b7a8q"},
        {Move(b7, a8, BLACK_ROOK, PROMOTION_CAPTURE), "b7a8r"},
        {Move(b7, a8, WHITE_BISHOP, PROMOTION_CAPTURE), "b7a8b"},
        {Move(0, 63, NO_PIECE, NO_MOVE_TYPE), "a1h8"},
        {Move(NO_SQUARE, e4, NO_PIECE, NO_MOVE_TYPE), ""},
        {Move(e2, NO_SQUARE, NO_PIECE, NO_MOVE_TYPE), ""},
        {EMPTY_MOVE, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.move.toString(), c.text) << c.text;
}

// findMove() returns this value when nothing matches, and playMove() relies on isEmpty() to
// recognise it before touching the board.
TEST(BoardMoveText, EmptyMove) {
    EXPECT_EQ(EMPTY_MOVE.from, NO_SQUARE);
    EXPECT_EQ(EMPTY_MOVE.to, NO_SQUARE);
    EXPECT_EQ(EMPTY_MOVE.score, -32000);
    EXPECT_EQ(EMPTY_MOVE.type, NO_MOVE_TYPE);
    EXPECT_TRUE(EMPTY_MOVE.isEmpty());
}

}  // namespace
