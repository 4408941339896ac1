// Shared by the microbenchmarks: boards from FEN, with the key tables drawn first.
#pragma once

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"

inline Board boardFrom(const char* fen) {
    static const bool drawn = [] {
        seedRandom();
        initZobristKeys();
        return true;
    }();
    (void)drawn;
    Board b;
    b.setFen(fen);
    return b;
}
