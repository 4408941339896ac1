// The square-bit table, the bit scans and square walks over the attack sets, and the bit
// count (the 32-bit build scans, walks and counts the two halves of a bitboard
// separately).
#include <gtest/gtest.h>

#include <bit>
#include <vector>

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

// Full and empty halves, every bit in either half, and pseudo-random boards: a
// full board has eight bits in every nibble of the halves' sum, one more than a nibble
// can carry through a shortcut addition. The count for mostly empty sets, on the same
// boards and on sparse ones.
TEST(BoardAttackTables, PopcountCountsBothHalves) {
    const Bitboard fixed[] = {0,
                              ~Bitboard(0),
                              0xFFFFFFFFu,
                              0xFFFFFFFF00000000u,
                              0x8000000000000001u,
                              0x00000000FFFF0000u,
                              0x5555555555555555u,
                              0xF0F0F0F0F0F0F0F0u};
    for (Bitboard b : fixed) {
        EXPECT_EQ(popcount(b), std::popcount(b)) << b;
        EXPECT_EQ(popcountMostlyEmpty(b), std::popcount(b)) << b;
    }
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(popcount(squareBit[s]), 1) << s;
        EXPECT_EQ(popcount(~squareBit[s]), 63) << s;
    }
    uint64_t noise = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 10000; ++i) {
        noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
        const Bitboard b = i % 2 ? noise : noise | (noise << 1);  // about half or three quarters full
        ASSERT_EQ(popcount(b), std::popcount(b)) << b;
        ASSERT_EQ(popcountMostlyEmpty(b & (b >> 7) & (b >> 19)), std::popcount(b & (b >> 7) & (b >> 19))) << b;
    }
}

// Every square of the board once, lowest first: boards with squares on both sides of
// the step from h4 (31) to a5 (32), one half empty, and full ones.
TEST(BoardAttackTables, ForEachSquareVisitsEverySquareLowestFirst) {
    auto visited = [](Bitboard b) {
        std::vector<Square> squares;
        forEachSquare(b, [&](Square s) { squares.push_back(s); });
        return squares;
    };
    auto expected = [](Bitboard b) {
        std::vector<Square> squares;
        for (Square s = 0; s < 64; ++s)
            if (b & squareBit[s]) squares.push_back(s);
        return squares;
    };
    std::vector<Bitboard> boards = {0, ~Bitboard(0), 0xFFFFFFFFu, 0xFFFFFFFF00000000u, 0x0000000180000000u};
    for (Square a = 0; a < 64; ++a)
        for (Square b = a; b < 64; ++b) boards.push_back(squareBit[a] | squareBit[b]);
    for (Bitboard b : boards) ASSERT_EQ(visited(b), expected(b)) << b;
}

}  // namespace
