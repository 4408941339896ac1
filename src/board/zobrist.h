// Zobrist key tables: drawn once at start-up from the seeded generator, read-only after.
#pragma once

#include <cstdint>

extern uint64_t pieceSquareKeys[13][64];
extern uint64_t sideKey;
extern uint64_t enPassantKeys[8];
extern uint64_t castleKeys[16];

// Draws every key table, in a fixed order: piece-square (all 13 rows), side,
// en-passant files, castling pairs. Call once after seedRandom().
void initZobristKeys();
