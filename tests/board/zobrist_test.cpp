// The random generator, the key tables drawn from it, and the key of a position.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "test_support.h"

namespace {

TEST(BoardKeys, GeneratorFollowsTheReferenceSequence) {
    ensureKeys();
    seedRandom();
    EXPECT_EQ(nextRandom64(), 7266447313870364031u);
    EXPECT_EQ(nextRandom64(), 4946485549665804864u);
    // Seeding again restarts the sequence: the tables drawn now equal the ones in use.
    const uint64_t lastCastleKey = castleKeys[15];
    seedRandom();
    initZobristKeys();
    EXPECT_EQ(castleKeys[15], lastCastleKey);
}

TEST(BoardKeys, TablesAreDrawnInOrder) {
    ensureKeys();
    EXPECT_EQ(pieceSquareKeys[WHITE_PAWN][0], 7266447313870364031u);
    EXPECT_EQ(pieceSquareKeys[WHITE_PAWN][1], 4946485549665804864u);
    EXPECT_EQ(pieceSquareKeys[NO_PIECE][63], 1232267496410380283u);
    EXPECT_EQ(sideKey, 3690525514009038824u);
    EXPECT_EQ(enPassantKeys[0], 15459770765077428485u);
    EXPECT_EQ(castleKeys[0], 6980050627399795351u);
    EXPECT_EQ(castleKeys[15], 7605613563088071833u);
}

TEST(BoardKeys, StartPositionKey) {
    ensureKeys();
    Board board;
    EXPECT_EQ(board.getKey(), 2311921429745184593u);
    EXPECT_EQ(board.computeKey(), 2311921429745184593u);
}

TEST(BoardKeys, KeyParts) {
    const char* pieces = "4k3/8/8/3pP3/8/8/8/4K3";
    // Only the side to move differs: the keys differ by exactly sideKey.
    EXPECT_EQ(
        boardFromFen(std::string(pieces) + " w - - 0 1").key ^ boardFromFen(std::string(pieces) + " b - - 0 1").key,
        sideKey);
    // Only the rank of the en-passant square differs: the file alone counts.
    const Board onRank3 = boardFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    const Board onRank6 = boardFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e6 0 1");
    EXPECT_NE(onRank3.enPassant, onRank6.enPassant);
    EXPECT_EQ(onRank3.key, onRank6.key);
    // With and without the en-passant square: the file key of e.
    const Board noEp = boardFromFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(onRank3.key ^ noEp.key, enPassantKeys[4]);
    // No castling right at all still includes castleKeys[0].
    const Board kings = boardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(kings.key, pieceSquareKeys[WHITE_KING][4] ^ pieceSquareKeys[BLACK_KING][60] ^ castleKeys[0]);
    // The castling key is indexed by white's rights x 4 + black's.
    const Board rights = boardFromFen("4k3/8/8/8/8/8/8/4K3 w Kq - 0 1");
    EXPECT_EQ(rights.key ^ kings.key, castleKeys[0] ^ castleKeys[KING_SIDE * 4 + QUEEN_SIDE]);
}

}  // namespace
