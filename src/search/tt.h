// The transposition table.
//
// One array of entries addressed by the low bits of the position's key, one entry per
// slot, replaced on every store: no depth preference, no ageing. The entry count is
// the largest power of two N with N x 32 <= the size asked for (at least 2; 1 for
// sizes under 64 bytes), so the number of slots and the slot of every key are fixed
// by the size; each entry takes 16 bytes: the full 64-bit key, the score, and one
// word packing depth, bound flag and the move's from, to and promotion.
//
// Scores are adjusted by the same rule on store and on probe, with the bound B = 20000
// and the node's ply p: a score >= B becomes score - p, a score <= -B score + p, any
// other score stays. It is not an inverse pair.
//
// Only the search thread reads and writes the entries while a search runs; the command
// thread clears or replaces the table only after it has stopped and joined the search.
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"

constexpr int LOWER_BOUND = 0;
constexpr int UPPER_BOUND = 1;
constexpr int EXACT = 2;

// The bound B of the score rule.
constexpr int SCORE_BOUND = 20000;

// What the search stores for a position and reads back.
struct HashData {
    int score;
    int depth;
    int flag;
    Move move;  // from NO_SQUARE when no move is known; score and type are not kept
};

class TranspositionTable {
public:
    TranspositionTable(const std::string& name, uint64_t sizeMb);
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    void clear();
    int hashFull() const;
    // Writes the key's slot; `bound` is the B of the score rule above.
    void store(uint64_t key, int score, int depth, int ply, int bound, int flag, const Move& move);
    // The same with B = 20000, the bound every store of the search uses.
    void store(uint64_t key, int score, int depth, int ply, int flag, const Move& move) {
        store(key, score, depth, ply, SCORE_BOUND, flag, move);
    }
    bool probe(uint64_t key, int ply, HashData& out) const;
    void prefetch(uint64_t key) const { __builtin_prefetch(&entries[uint32_t(key) & uint32_t(indexMask)]); }

    uint64_t sizeMb;
    std::string name;
    uint64_t entryCount;
    uint64_t indexMask;
    uint64_t writeCount = 0;

    // Depths are kept in 12 bits; every depth a probe compares against is between 1
    // and a few hundred, so saturating the stored depth changes no comparison.
    static constexpr int MIN_DEPTH = -2048;
    static constexpr int MAX_DEPTH = 2047;

private:
    struct Entry {
        uint64_t key;
        int32_t score;
        // bits 0-6 from, 7-13 to, 14-17 promotion, 18-19 flag, 20-31 depth (signed)
        uint32_t data;
    };
    static_assert(sizeof(Entry) == 16);

    Entry* entries;
};
