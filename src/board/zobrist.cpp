// The key tables and the order in which they are drawn.
#include "board/zobrist.h"

#include "board/random.h"

uint64_t pieceSquareKeys[13][64];
uint64_t sideKey;
uint64_t enPassantKeys[8];
uint64_t castleKeys[16];

void initZobristKeys() {
    // Row NO_PIECE is drawn too, so that every later value keeps its place.
    for (auto& row : pieceSquareKeys)
        for (auto& k : row) k = nextRandom64();
    sideKey = nextRandom64();
    for (auto& k : enPassantKeys) k = nextRandom64();
    for (auto& k : castleKeys) k = nextRandom64();
}
