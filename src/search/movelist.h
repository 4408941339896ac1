// The fixed move list that every search node fills, scores, sorts and walks.
#pragma once

#include <algorithm>

#include "board/movebuffer.h"
#include "board/types.h"

// The generators' records with the index of the next record to read.
struct MoveList : MoveBuffer {
    int index = 0;  // next record to read
};

class MoveIterator {
public:
    // The board's generators fill the list through this: an iterator stands wherever a
    // move buffer is asked for.
    operator MoveBuffer&() { return list; }
    operator const MoveBuffer&() const { return list; }

    void add(const Move& m) { list.add(m); }
    void add(int from, int to, int promotion, int type) { add(Move(from, to, promotion, type)); }

    // The next record, in place so that its score and type can be changed; null at the end.
    Move* next() { return list.index < list.count ? &list.moves[list.index++] : nullptr; }
    void rewind() { list.index = 0; }
    // The records and count of another list (only the filled records are copied).
    void copyFrom(const MoveBuffer& other) {
        list.count = other.count;
        std::copy(other.moves, other.moves + other.count, list.moves);
    }
    int count() const { return list.count; }
    // The index of the next record next() or nextBest() reads.
    int position() const { return list.index; }
    Move& operator[](int i) { return list.moves[i]; }
    const Move& operator[](int i) const { return list.moves[i]; }

    // Highest score first; records with equal scores keep their order. A record already
    // in place (the generator's order often is the sorted one) costs one comparison and
    // no store.
    void sort() { sortFrom(0); }

    // The index of the first record with the highest score (0 for an empty list).
    int firstBest() const {
        int best = 0;
        for (int j = 1; j < list.count; ++j)
            if (list.moves[j].score > list.moves[best].score) best = j;
        return best;
    }
    // Moves the record at `best` to the front; the records before it move up one place,
    // so the others keep their order.
    void toFront(int best) {
        Move* const m = list.moves;
        if (best == 0) return;
        const Move x = m[best];
        std::copy_backward(m, m + best, m + best + 1);
        m[0] = x;
    }

    // The next record in the order sort() gives, or null at the end, for a list whose
    // first record is its first highest (toFront(firstBest())) and whose other records
    // need not be sorted: they are sorted when the second record is read. Most nodes of
    // the main search cut off after their first move and never sort.
    Move* nextBest() {
        const int i = list.index;
        if (i >= list.count) return nullptr;
        if (i == 1) sortFrom(1);
        list.index = i + 1;
        return &list.moves[i];
    }

private:
    MoveList list;

    void sortFrom(int first) {
        Move* const m = list.moves;
        for (int i = first + 1; i < list.count; ++i) {
            if (m[i - 1].score >= m[i].score) continue;
            const Move x = m[i];
            int j = i;
            do {
                m[j] = m[j - 1];
                --j;
            } while (j > first && m[j - 1].score < x.score);
            m[j] = x;
        }
    }
};
