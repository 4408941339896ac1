// Transposition table: sizing, store, probe, clear and the fill estimate.
#include "search/tt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps one search result per slot of a flat array. Store and probe derive the same slot from the
// key's low bits; store overwrites what is there, and probe compares the full key, so a position
// that lost its slot to another one reads as a miss. Scores pass through the same ply adjustment
// in both directions.
int adjust(int score, int bound, int ply) {
    if (score >= bound) return score - ply;
    if (score <= -bound) return score + ply;
    return score;
}

}  // namespace

TranspositionTable::TranspositionTable(const std::string& tableName, uint64_t mb) : sizeMb(mb), name(tableName) {
    const uint64_t bytes = mb << 20;
    if (bytes < 64) {
        entryCount = 1;
    } else {
        // The loop ends on the first power of two that no longer fits, hence the halving: 16 MB
        // stops at n = 1048576 and gives 524288 entries.
        uint64_t n = 2;
        while (n * 32 <= bytes) n *= 2;
        entryCount = n / 2;
    }
    indexMask = entryCount - 1;
    // calloc hands out zeroed pages, so the fresh table is already clear and costs no
    // memory until it is used.
    entries =
        entryCount <= SIZE_MAX / sizeof(Entry) ? static_cast<Entry*>(std::calloc(entryCount, sizeof(Entry))) : nullptr;
    if (!entries) {
        std::fputs("Failed to allocate memory for transposition table.\n", stderr);
        std::exit(1);
    }
    writeCount = 0;
}

TranspositionTable::~TranspositionTable() { std::free(entries); }

void TranspositionTable::clear() { std::memset(static_cast<void*>(entries), 0, entryCount * sizeof(Entry)); }

// An estimate from the write count, without scanning: the per mille of slots expected to be hit by
// w writes to random slots, 1 - (1 - 1/n)^w. With w = n = 524288 that is 632. Zero writes return
// early because with a single entry 0 * log(0) would be NaN.
int TranspositionTable::hashFull() const {
    if (writeCount == 0) return 0;
    const double n = double(entryCount), w = double(writeCount);
    return int(1000.0 * (1.0 - std::exp(w * std::log(1.0 - 1.0 / n))));
}

void TranspositionTable::store(uint64_t key, int score, int depth, int ply, int bound, int flag, const Move& move) {
    Entry& e = entries[uint32_t(key) & uint32_t(indexMask)];
    const int d = depth < MIN_DEPTH ? MIN_DEPTH : depth > MAX_DEPTH ? MAX_DEPTH : depth;
    e.key = key;
    e.score = adjust(score, bound, ply);
    e.data = uint32_t(move.from & 0x7F) | uint32_t(move.to & 0x7F) << 7 | uint32_t(move.promotion & 0xF) << 14 |
             uint32_t(flag & 3) << 18 | uint32_t(d) << 20;
    ++writeCount;
}

bool TranspositionTable::probe(uint64_t key, int ply, HashData& out) const {
    const Entry& e = entries[uint32_t(key) & uint32_t(indexMask)];
    if (e.key != key) return false;
    out.score = adjust(e.score, SCORE_BOUND, ply);
    // Shifting the word as signed restores the depth's sign: -1 is packed as 0xFFF00000 and reads
    // back as -1.
    out.depth = int32_t(e.data) >> 20;
    out.flag = int(e.data >> 18) & 3;
    out.move = Move(int(e.data & 0x7F), int(e.data >> 7) & 0x7F, int(e.data >> 14) & 0xF, NO_MOVE_TYPE);
    return true;
}
