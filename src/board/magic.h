// Sliding attacks by magic lookup: the tables are filled once at start-up and every
// lookup is a mask, a multiply, a shift and one load.
#pragma once

#include "board/types.h"

// One square's entry. The relevant occupancy (the squares that can block a slider on
// the square, its lines without the board's edges) times `magic`, shifted right by
// `shift`, is a collision-free index into the square's own slice of the attack table.
struct Magic {
    Bitboard mask;
    Bitboard magic;
    const Bitboard* attacks;
    unsigned shift;

    unsigned index(Bitboard occupancy) const { return unsigned(((occupancy & mask) * magic) >> shift); }
    Bitboard lookup(Bitboard occupancy) const { return attacks[index(occupancy)]; }
};

extern Magic rookMagics[64];
extern Magic bishopMagics[64];

// Squares of a line through s from s up to and including the nearest blocker on each
// side, by obstruction difference: the reference the lookup tables are built from.
Bitboard referenceSlidingAttacks(Square s, Bitboard occupancy, bool rook);
