// The terms that depend on the pawns alone, and the pawn table that keeps them for the
// pawn placements met before.
#pragma once

#include <array>
#include <cstdint>

#include "board/bits.h"
#include "board/types.h"
#include "eval/tables.h"

// Passed, doubled and isolated pawns of the colour whose pawns are `own` (the centre
// bonus is in the pawn cells of the blend rows). The same in every phase.
int pawnShapeOf(Color c, Bitboard own, Bitboard enemy);

// The material and square values (centre bonus included) of the pawns `own` of c.
inline int pawnCellsOf(const BlendRow& row, Color c, Bitboard own) {
    int sum = 0;
    forEachSquare(own, [&](Square s) { sum += row.pawn[c][s]; });
    return sum;
}

// What the pawns add to the score, white's part minus black's. The cells hold the
// values of the rows where the pawn cells do not change (up to PAWN_STEADY_LAST_ROW)
// and of the endgame row; in the rows between, the evaluation adds up the cells itself.
struct PawnEntry {
    Bitboard pawns[2];  // the placement: the whole key, so that a hit is exact
    int16_t shape;
    int16_t steadyCells;
    int16_t endgameCells;
};

// One entry per slot, replaced on every miss. A table of zeros is valid as it is: an
// entry of zeros is the entry of a board without pawns.
class PawnTable {
public:
    static constexpr int BITS = 12;  // 4096 entries of 24 bytes: 96 KB

    const PawnEntry& probe(Bitboard white, Bitboard black) {
        PawnEntry& e = entries[index(white, black)];
        if (e.pawns[WHITE] != white || e.pawns[BLACK] != black) fill(e, white, black);
        return e;
    }

private:
    static size_t index(Bitboard white, Bitboard black) {
        return size_t(((white ^ (black << 29 | black >> 35)) * 0x9E3779B97F4A7C15ULL) >> (64 - BITS));
    }
    static void fill(PawnEntry& e, Bitboard white, Bitboard black);

    std::array<PawnEntry, size_t(1) << BITS> entries{};
};
