// The fixed array of move records that the generators append to.
#pragma once

#include "board/types.h"

// Room for every pseudo-legal move of any position of ordinary play; adding to a full
// buffer drops the move instead of writing past the end.
constexpr int MAX_MOVES = 256;

// Plain records: a new buffer costs one store (its count), and every record is written
// before it is read. The generators write through a pointer of their own and store the
// count once at the end (see movegen.cpp).
struct MoveBuffer {
    Move moves[MAX_MOVES];  // only the first `count` records are meaningful
    int count = 0;

    void add(const Move& m) {
        if (count < MAX_MOVES) moves[count++] = m;
    }
    int size() const { return count; }
    Move& operator[](int i) { return moves[i]; }
    const Move& operator[](int i) const { return moves[i]; }
    const Move* begin() const { return moves; }
    const Move* end() const { return moves + count; }
};
