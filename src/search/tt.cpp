// Transposition table: sizing, store, probe, clear and the fill estimate.
#include "search/tt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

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
        uint64_t n = 2;
        while (n * 32 <= bytes) n *= 2;
        entryCount = n / 2;
    }
    indexMask = entryCount - 1;
    entries = entryCount <= SIZE_MAX / sizeof(Entry) ? allocate(entryCount * sizeof(Entry)) : nullptr;
    if (!entries) {
        std::fputs("Failed to allocate memory for transposition table.\n", stderr);
        std::exit(1);
    }
    writeCount = 0;
}

// Fresh anonymous pages are zero, so the new table is already clear and costs no memory
// until it is used. On Linux the table lies on 2 MB boundaries and asks for huge pages:
// every probe lands on a random slot, and with 4 KB pages nearly every one would also
// miss the address translation cache.
TranspositionTable::Entry* TranspositionTable::allocate(size_t bytes) {
#if defined(__linux__)
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    if (bytes >= HUGE_PAGE && bytes <= SIZE_MAX - HUGE_PAGE) {
        const size_t length = bytes + HUGE_PAGE;
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        mapping = p;
        mappedBytes = length;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
        madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
        return reinterpret_cast<Entry*>(start);
    }
#endif
    return static_cast<Entry*>(std::calloc(1, bytes));
}

TranspositionTable::~TranspositionTable() {
#if defined(__linux__)
    if (mapping) {
        munmap(mapping, mappedBytes);
        return;
    }
#endif
    std::free(entries);
}

void TranspositionTable::clear() { std::memset(static_cast<void*>(entries), 0, entryCount * sizeof(Entry)); }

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
    out.score = adjust(e.score, 20000, ply);
    out.depth = int32_t(e.data) >> 20;
    out.flag = int(e.data >> 18) & 3;
    out.move = Move(int(e.data & 0x7F), int(e.data >> 7) & 0x7F, int(e.data >> 14) & 0xF, NO_MOVE_TYPE);
    return true;
}
