// Sliding attacks by magic lookup: the tables are filled once at start-up and every
// lookup is a mask, a multiply, a shift and one load.
#pragma once

#include <cstdint>

#include "board/bits.h"
#include "board/types.h"

// One square's entry. The relevant occupancy (the squares that can block a slider on
// the square, its lines without the board's edges) times `magic`, shifted right by
// `shift`, is a collision-free index into the square's own slice of the attack table
// (productIndex() in bits.h; a 32-bit build's factors were found for its fold, and its
// slots are the same).
struct Magic {
    Bitboard mask;
    IndexFactor magic;
    const Bitboard* attacks;
#ifdef TESSARYN_SOFT_POPCOUNT
    // Without a bit-count instruction: the number of squares of each attack set, slot
    // by slot. A pointer that every build kept would make a 64-bit entry 40 bytes
    // instead of 32.
    const uint8_t* counts;
    // The attack set and its number of squares.
    Bitboard lookup(Bitboard occupancy, int& count) const {
        const unsigned i = index(occupancy);
        count = counts[i];
        return attacks[i];
    }
#endif
    unsigned shift;

    // Set after the mask, from which it finds the shift.
    void setFactor(IndexFactor f) {
        magic = f;
        shift = INDEX_PRODUCT_BITS - unsigned(popcount(mask));
    }
    unsigned index(Bitboard occupancy) const { return productIndex(occupancy & mask, magic, shift); }
    Bitboard lookup(Bitboard occupancy) const { return attacks[index(occupancy)]; }
};

extern Magic rookMagics[64];
extern Magic bishopMagics[64];

// Squares of a line through s from s up to and including the nearest blocker on each
// side, by obstruction difference: the reference the lookup tables are built from.
Bitboard referenceSlidingAttacks(Square s, Bitboard occupancy, bool rook);
