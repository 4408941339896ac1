// The square-bit table and the bit scans that walk the attack sets (the 32-bit build
// scans the two halves of a bitboard separately).
#include <gtest/gtest.h>

#include "board/bits.h"
#include "board/tables.h"

namespace {

TEST(BoardAttackTables, SquareBitHoldsOneBitPerSquare) {
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(squareBit[s], Bitboard(1) << s) << s;
        EXPECT_EQ(lowestSquare(squareBit[s]), s);
        EXPECT_EQ(highestSquare(squareBit[s]), s);
    }
}

// Every pair of squares, so that both halves of the board and the step between them
// are covered: the lowest and highest square, and popping walks upwards.
TEST(BoardAttackTables, ScansFindTheLowestAndHighestSquare) {
    for (Square a = 0; a < 64; ++a)
        for (Square b = a; b < 64; ++b) {
            const Bitboard set = squareBit[a] | squareBit[b];
            EXPECT_EQ(lowestSquare(set), a) << a << " " << b;
            EXPECT_EQ(highestSquare(set), b) << a << " " << b;
            Bitboard rest = set;
            EXPECT_EQ(popLowest(rest), a);
            EXPECT_EQ(rest, a == b ? 0 : squareBit[b]);
        }
}

}  // namespace
