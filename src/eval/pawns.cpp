// The pawn shape terms and the filling of pawn table entries.
#include "eval/pawns.h"

namespace {

constexpr int DOUBLED_PAWN = -15;
constexpr int ISOLATED_PAWN = -15;  // no friendly pawn on a neighbouring file, or none around it
constexpr int PASSED_PAWN = 20;

constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = 0x8080808080808080ULL;

constexpr Bitboard fillUp(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}

constexpr Bitboard fillDown(Bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}

constexpr Bitboard sideways(Bitboard b) { return ((b & ~FILE_H) << 1) | ((b & ~FILE_A) >> 1); }

// The doubled and the isolated (or lone) pawns of one colour, found for all pawns at
// once: a pawn is doubled when another stands above or below it on its file; it is
// charged once when no pawn stands on a neighbouring file or none on the eight
// squares around it (the union of the king steps from every pawn).
constexpr int pawnPenaltyOf(Bitboard own) {
    const Bitboard above = fillUp(own << 8), below = fillDown(own >> 8);
    const Bitboard doubled = own & (above | below);
    const Bitboard neighbourFiles = sideways(above | below | own);
    const Bitboard row = sideways(own);
    const Bitboard around = row | ((row | own) << 8) | ((row | own) >> 8);
    const Bitboard alone = own & ~(neighbourFiles & around);
    return DOUBLED_PAWN * popcountMostlyEmpty(doubled) + ISOLATED_PAWN * popcountMostlyEmpty(alone);
}

// The largest pawn cell of any row: 64 pawns of it must fit an entry's 16 bits.
constexpr int largestPawnCell() {
    int m = 0;
    for (const BlendRow& row : blendRows)
        for (Color c = WHITE; c <= BLACK; ++c)
            for (Square s = 0; s < 64; ++s) {
                const int v = eval_detail::absolute(row.pawn[c][s]);
                m = v > m ? v : m;
            }
    return m;
}
static_assert(64 * largestPawnCell() <= INT16_MAX);
static_assert(64 * (PASSED_PAWN - DOUBLED_PAWN - ISOLATED_PAWN) <= INT16_MAX);

}  // namespace

int pawnShapeOf(Color c, Bitboard own, Bitboard enemy) {
    int passed = 0;
    forEachSquare(own, [&](Square s) { passed += (enemy & passedPawnMask[c][s]) == 0; });
    return PASSED_PAWN * passed + pawnPenaltyOf(own);
}

// One pass over each colour's pawns gathers the passed pawns and the cells of both rows.
void PawnTable::fill(PawnEntry& e, Bitboard white, Bitboard black) {
    const BlendRow& steady = blendRows[0];
    const BlendRow& endgame = blendRows[ENDGAME_ROW];
    int shape = 0, steadyCells = 0, endgameCells = 0;
    for (Color c = WHITE; c <= BLACK; ++c) {
        const Bitboard own = c == WHITE ? white : black, enemy = c == WHITE ? black : white;
        int passed = 0, early = 0, late = 0;
        forEachSquare(own, [&](Square s) {
            passed += (enemy & passedPawnMask[c][s]) == 0;
            early += steady.pawn[c][s];
            late += endgame.pawn[c][s];
        });
        const int sign = c == WHITE ? 1 : -1;
        shape += sign * (PASSED_PAWN * passed + pawnPenaltyOf(own));
        steadyCells += sign * early;
        endgameCells += sign * late;
    }
    e = PawnEntry{{white, black}, int16_t(shape), int16_t(steadyCells), int16_t(endgameCells)};
}
