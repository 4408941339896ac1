// Bit helpers over bitboards: population count and lowest-square scans.
#pragma once

#include <bit>
#include <cassert>

#include "board/types.h"

constexpr int popcount(Bitboard b) { return std::popcount(b); }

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
