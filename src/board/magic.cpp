// The magic lookup tables of sliding attacks and the obstruction-difference reference
// they are built from.
#include "board/magic.h"

#include <cstddef>

#include "board/bits.h"
#include "board/tables.h"

// Fills the rook and bishop lookup tables once, during static initialization, so that a later
// sliding-attack query costs one indexed load. For each square the fill derives a mask of possible
// blockers, pairs it with that square's fixed multiplier, and stores the slow reference answer for
// every subset of the mask. The squares' slices lie one after another in a shared table per piece
// kind, and each entry points to its own slice. Code run by another file's static initializers has
// no guaranteed order against this fill, so it must not rely on lookups.
Magic rookMagics[64];
Magic bishopMagics[64];

namespace {

// The sizes are the sums of 2^(mask squares) over the board: for rooks 4 x 4096 + 24 x 2048 + 36 x
// 1024 = 102400. A wider mask would need a larger table.
Bitboard rookTable[0x19000];
Bitboard bishopTable[0x1480];

// Squares of line L from s up to and including the nearest blocker on each side.
Bitboard lineAttacks(Square s, Bitboard occupancy, Bitboard line) {
    Bitboard o = occupancy & line;
    if (!o) return line;
    Bitboard upper = o & upperMask[s];
    Bitboard lower = o & lowerMask[s];
    // Without a blocker on a side, the board's end square stands in, and the final mask with the
    // line cuts off the excess.
    Bitboard u = upper ? (upper & (0 - upper)) : bit(63);
    Bitboard d = lower ? bit(highestSquare(lower)) : bit(0);
    // u - d sets the bits from d up to just below u, and the OR adds u back. With s = d1 and
    // blockers on b1 and g1, u = 64 and d = 2 give 62 | 64: b1 to g1.
    return line & (u | (u - d));
}

// Squares that can block a slider on s: its lines without the board's edge squares.
Bitboard relevantMask(Square s, bool rook) {
    const Bitboard edgesRanks = 0xFF000000000000FFULL, edgesFiles = 0x8181818181818181ULL;
    // A blocker on a line's last square changes nothing, as the slider reaches it anyway. Each
    // line drops only its own ends: cutting all edges from both would empty the rank of a rook on
    // a1.
    if (rook) return (fileRays[s] & ~edgesRanks) | (rankRays[s] & ~edgesFiles);
    return (diagonalRays[s] | antiDiagonalRays[s]) & ~(edgesRanks | edgesFiles);
}

// Numbers found once by a random search for a collision-free mapping of every
// occupancy of the mask (the same search takes about half a second at start-up).
// clang-format off
constexpr Bitboard rookMagicNumbers[64] = {
    0x1080004008801020ULL, 0x0840092002C03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021D00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000A00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040A00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000A0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04C1002414824001ULL, 0x020020000B001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};
// Entry s fits only the mask of square s; after a change to the masks or the index formula, two
// occupancies with different attacks could share a slot, and the later one written would win.
constexpr Bitboard bishopMagicNumbers[64] = {
    0x2048017020910100ULL, 0x0044410424008008ULL, 0x040828A400900000ULL, 0x8002209200022000ULL,
    0x0002021000540002ULL, 0x0021018840000000ULL, 0x00009E8420204002ULL, 0x00A0920110084480ULL,
    0x4003062018010110ULL, 0x0221046812004E09ULL, 0x01E11002958912A0ULL, 0x0000044410804000ULL,
    0x0000821210000080ULL, 0x080201102210A800ULL, 0x0080040411045004ULL, 0x00704A1842021000ULL,
    0x1005061070322800ULL, 0x0018001010410444ULL, 0x0010000800401420ULL, 0x2204002844000800ULL,
    0x2052020412022280ULL, 0x000A020101008208ULL, 0x0040400201042000ULL, 0x03E1082040480410ULL,
    0x1004200004208414ULL, 0x08700400984808C8ULL, 0x0088080004004410ULL, 0x008C0240140100A2ULL,
    0x0008840001822000ULL, 0x0050088001080100ULL, 0x98140840040A2200ULL, 0x3002020900210110ULL,
    0x1004040640206000ULL, 0x1090909000840400ULL, 0x9002444810100020ULL, 0x4000020080080080ULL,
    0x0028020400011010ULL, 0x0290808300020100ULL, 0x8010020882004410ULL, 0x0604010040082C20ULL,
    0x20040104C0801008ULL, 0x6004208424001050ULL, 0x1002840041000800ULL, 0x0200042018000102ULL,
    0xA8002000A0821C00ULL, 0x0040080802201910ULL, 0x0222620444000100ULL, 0x0002080041020088ULL,
    0x1500820110401050ULL, 0x0000492090100080ULL, 0x0900410041100000ULL, 0x0302000420880000ULL,
    0x0010501202020020ULL, 0x0008200490049040ULL, 0x0462080214A40120ULL, 0x2421310102008100ULL,
    0x2400420080884060ULL, 0x0800804406184208ULL, 0x0B0080124A084400ULL, 0x082E082300840412ULL,
    0x6051049040082200ULL, 0xC610211002102101ULL, 0x0000048808010433ULL, 0x0010200804405440ULL,
};
// clang-format on

void initMagics(Magic* magics, Bitboard* table, bool rook, const Bitboard* numbers) {
    Bitboard* next = table;
    for (Square s = 0; s < 64; ++s) {
        Magic& m = magics[s];
        m.mask = relevantMask(s, rook);
        m.magic = numbers[s];
        // Keeps as many top bits of the product as the mask has squares: 12 squares give a shift
        // of 52 and indices 0 to 4095.
        m.shift = unsigned(64 - popcount(m.mask));
        m.attacks = next;
        Bitboard b = 0;
        do {  // every subset of the mask
            // index() reads the mask, factor and shift, so all three must be set before this loop.
            next[m.index(b)] = referenceSlidingAttacks(s, b, rook);
            // Steps to the next subset and wraps to 0 after the full mask: for mask 1010 the order
            // is 0000, 0010, 1000, 1010. The test comes last because the empty subset needs its
            // slot too.
            b = (b - m.mask) & m.mask;
        } while (b);
        next += size_t(1) << popcount(m.mask);
    }
}

struct MagicInit {
    MagicInit() {
        initMagics(rookMagics, rookTable, true, rookMagicNumbers);
        initMagics(bishopMagics, bishopTable, false, bishopMagicNumbers);
    }
} magicInit;

}  // namespace

// Each line is solved on its own and the two are joined, so blockers on one never shorten the
// other.
Bitboard referenceSlidingAttacks(Square s, Bitboard occupancy, bool rook) {
    return rook ? lineAttacks(s, occupancy, fileRays[s]) | lineAttacks(s, occupancy, rankRays[s])
                : lineAttacks(s, occupancy, diagonalRays[s]) | lineAttacks(s, occupancy, antiDiagonalRays[s]);
}
