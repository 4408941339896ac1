// Sliding attacks by magic lookup: the tables are filled once at start-up and every
// lookup is a mask, a multiply, a shift and one load.
#pragma once

#include <cstdint>

#include "board/bits.h"
#include "board/types.h"

// One square's entry. The relevant occupancy (the squares that can block a slider on
// the square, its lines without the board's edges) times `magic`, shifted right by
// `shift`, is a collision-free index into the square's own slice of the attack table.
// A 32-bit build multiplies each half of the occupancy by its own 32-bit factor and
// folds the products together (two plain multiplies instead of a 64-bit product and
// its 64-bit shift); its factors were found for that fold, and its slots are the same.
struct Magic {
    Bitboard mask;
#ifdef TESSARYN_WORD32
    uint32_t magicLow, magicHigh;
#else
    Bitboard magic;
#endif
    const Bitboard* attacks;
#ifdef TESSARYN_SOFT_POPCOUNT
    const uint8_t* counts;  // the number of squares of each attack set, slot by slot
#endif
    unsigned shift;

    // The factor or factors of one square, as the tables in magic.cpp give them; set
    // after the mask, from which they find the shift.
#ifdef TESSARYN_WORD32
    using Factors = uint32_t[2];
    void setFactors(const Factors& f) {
        magicLow = f[0];
        magicHigh = f[1];
        shift = unsigned(32 - popcount(mask));
    }
    unsigned index(Bitboard occupancy) const {
        const Bitboard o = occupancy & mask;
        return (uint32_t(o) * magicLow ^ uint32_t(o >> 32) * magicHigh) >> shift;
    }
#else
    using Factors = Bitboard;
    void setFactors(Factors f) {
        magic = f;
        shift = unsigned(64 - popcount(mask));
    }
    unsigned index(Bitboard occupancy) const { return unsigned(((occupancy & mask) * magic) >> shift); }
#endif
    Bitboard lookup(Bitboard occupancy) const { return attacks[index(occupancy)]; }
#ifdef TESSARYN_SOFT_POPCOUNT
    // The attack set and its number of squares, for a build without a bit-count
    // instruction.
    Bitboard lookup(Bitboard occupancy, int& count) const {
        const unsigned i = index(occupancy);
        count = counts[i];
        return attacks[i];
    }
#endif
};

extern Magic rookMagics[64];
extern Magic bishopMagics[64];

// Squares of a line through s from s up to and including the nearest blocker on each
// side, by obstruction difference: the reference the lookup tables are built from.
Bitboard referenceSlidingAttacks(Square s, Bitboard occupancy, bool rook);
