// Helpers of the evaluation tests: key tables, boards from FEN, square names.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"

namespace evaltest {

// Draws the key tables once; every Board of these tests is built after it.
inline void drawKeys() {
    static const bool drawn = [] {
        seedRandom();
        initZobristKeys();
        return true;
    }();
    (void)drawn;
}

inline Board fromFen(const std::string& fen) {
    drawKeys();
    Board b;
    b.setFen(fen);
    return b;
}

constexpr Square at(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline Bitboard squaresOf(const std::vector<const char*>& names) {
    Bitboard b = 0;
    for (const char* n : names) b |= bit(at(n));
    return b;
}

}  // namespace evaltest
