// Finds the magic numbers of the 32-bit builds' sliding-attack index: for every square,
// a pair of 32-bit factors such that (low * first ^ high * second) >> (32 - bits) over
// the halves of each relevant occupancy never sends two occupancies with different
// attack sets to one slot. Prints them as the two tables of src/board/magic.cpp.
// Build and run: g++ -O2 -std=c++20 tools/magics/find_fold_magics.cpp && ./a.out
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bitboard = uint64_t;

Bitboard walk(int s, Bitboard occupancy, bool rook, bool edges) {
    static const int rookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static const int bishopSteps[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    const int(*steps)[2] = rook ? rookSteps : bishopSteps;
    Bitboard b = 0;
    for (int d = 0; d < 4; ++d) {
        int f = s % 8 + steps[d][0], r = s / 8 + steps[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            const int nf = f + steps[d][0], nr = r + steps[d][1];
            // The relevant mask stops before the edge square of each line.
            if (edges && !(nf >= 0 && nf < 8 && nr >= 0 && nr < 8)) break;
            b |= Bitboard(1) << (r * 8 + f);
            if (occupancy >> (r * 8 + f) & 1) break;
            f = nf, r = nr;
        }
    }
    return b;
}

uint64_t state = 0x2545F4914F6CDD1DULL;
uint32_t next32() {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return uint32_t(state >> 16);
}
uint32_t sparse() { return next32() & next32() & next32(); }

void find(bool rook) {
    std::printf("constexpr uint32_t %sFoldMagics[64][2] = {\n", rook ? "rook" : "bishop");
    for (int s = 0; s < 64; ++s) {
        const Bitboard mask = walk(s, 0, rook, true);
        const int bits = std::popcount(mask);
        std::vector<Bitboard> occupancies, attacks;
        Bitboard b = 0;
        do {
            occupancies.push_back(b);
            attacks.push_back(walk(s, b, rook, false));
            b = (b - mask) & mask;
        } while (b);
        std::vector<Bitboard> slot(size_t(1) << bits);
        std::vector<unsigned> stamp(slot.size(), 0);
        for (unsigned attempt = 1;; ++attempt) {
            const uint32_t low = sparse(), high = sparse();
            bool ok = true;
            for (size_t i = 0; ok && i < occupancies.size(); ++i) {
                const Bitboard o = occupancies[i];
                const uint32_t index = (uint32_t(o) * low ^ uint32_t(o >> 32) * high) >> (32 - bits);
                if (stamp[index] != attempt) {
                    stamp[index] = attempt;
                    slot[index] = attacks[i];
                } else if (slot[index] != attacks[i]) {
                    ok = false;
                }
            }
            if (ok) {
                std::printf("%s{0x%08XU, 0x%08XU},%s", s % 4 ? " " : "    ", low, high, s % 4 == 3 ? "\n" : "");
                break;
            }
        }
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    find(true);
    find(false);
}
