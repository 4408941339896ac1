// A principal variation: a count and up to 80 moves.
#pragma once

#include <cstring>

#include "board/types.h"

struct PvLine {
    static constexpr int MAX_PLY = 80;
    int count;
    Move moves[MAX_PLY];

    // A new line: nothing beyond the count is read except the first record, which a
    // node that raised no score still hands on as its best move.
    PvLine() : count(0) { moves[0] = EMPTY_MOVE; }

    // This line becomes m followed by the moves of child.
    void set(const Move& m, const PvLine& child) {
        int n = child.count < MAX_PLY - 1 ? child.count : MAX_PLY - 1;
        moves[0] = m;
        std::memcpy(static_cast<void*>(&moves[1]), child.moves, sizeof(Move) * size_t(n));
        count = n + 1;
    }
};
