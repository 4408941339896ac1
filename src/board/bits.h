// Bit helpers over bitboards: population count and lowest-square scans.
#pragma once

#include <bit>
#include <cassert>

#include "board/types.h"

// Without the POPCNT instruction the compiler calls a slow library routine; the
// parallel bit count below is a handful of inline instructions instead.
constexpr int popcount(Bitboard b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#endif
}

// Index of the lowest set square; the board must not be empty.
constexpr Square lowestSquare(Bitboard b) {
    assert(b != 0);
    return std::countr_zero(b);
}

// Index of the highest set square; the board must not be empty.
constexpr Square highestSquare(Bitboard b) {
    assert(b != 0);
    return 63 - std::countl_zero(b);
}

// Removes the lowest set square from b and returns it.
constexpr Square popLowest(Bitboard& b) {
    Square s = lowestSquare(b);
    b &= b - 1;
    return s;
}

constexpr Bitboard bit(Square s) { return Bitboard(1) << s; }
