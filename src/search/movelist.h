// The fixed move list that every search node fills, scores, sorts and walks.
#pragma once

#include <algorithm>

#include "board/types.h"

// Room for every pseudo-legal move of any position of ordinary play; adding to a full
// list drops the move instead of writing past the end.
constexpr int MAX_MOVES = 256;

struct MoveList {
    Move moves[MAX_MOVES];  // only the first `count` records are meaningful
    int count = 0;
    int index = 0;  // next record to read
};

class MoveIterator {
public:
    MoveList list;

    void add(const Move& m) {
        if (list.count < MAX_MOVES) list.moves[list.count++] = m;
    }
    void add(int from, int to, int promotion, int type) { add(Move(from, to, promotion, type)); }

    // The next record, in place so that its score and type can be changed; null at the end.
    Move* next() { return list.index < list.count ? &list.moves[list.index++] : nullptr; }
    void rewind() { list.index = 0; }
    // The records and count of another list (only the filled records are copied).
    void copyFrom(const MoveIterator& other) {
        list.count = other.list.count;
        std::copy(other.list.moves, other.list.moves + other.list.count, list.moves);
    }
    int count() const { return list.count; }
    Move& operator[](int i) { return list.moves[i]; }
    const Move& operator[](int i) const { return list.moves[i]; }

    // Highest score first; records with equal scores keep their order. A record already
    // in place (the generator's order often is the sorted one) costs one comparison and
    // no store.
    void sort() {
        Move* const m = list.moves;
        for (int i = 1; i < list.count; ++i) {
            if (m[i - 1].score >= m[i].score) continue;
            const Move x = m[i];
            int j = i;
            do {
                m[j] = m[j - 1];
                --j;
            } while (j > 0 && m[j - 1].score < x.score);
            m[j] = x;
        }
    }
};
