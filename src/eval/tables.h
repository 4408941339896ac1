// The evaluation's constant tables: material, square tables, pawn masks, the exact
// opening-to-endgame blend and the blended values precomputed per move counter. All
// are built at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "board/bits.h"
#include "board/fixedpieces.h"
#include "board/tables.h"
#include "board/types.h"

constexpr int OPENING = 0, MIDDLEGAME = 1, ENDGAME = 2;  // GamePhase
constexpr int PHASE_MOVES = 40;

// The blend of an opening and an endgame value at move counter n, exactly: the end
// value in the endgame phase or from n = PHASE_MOVES on, otherwise
// open + (end - open) / (40 - n) taken as a real number and truncated toward zero.
// Since 40 - n > 0 the sum equals (open * k + d) / k with k = 40 - n, and integer
// division truncates toward zero; 64-bit arithmetic keeps every int n and every int
// value exact (|open * k| < 2^31 * (2^31 + 40) < 2^63).
constexpr int blend(int open, int end, int phase, int n) {
    if (phase == ENDGAME || n > PHASE_MOVES - 1) return end;
    const int64_t k = int64_t(PHASE_MOVES) - n;
    return int(((int64_t)open * k + ((int64_t)end - open)) / k);
}

// Bishops, rooks and queens keep the values the board sums (board/fixedpieces.h).
inline constexpr int openingMaterial[13] = {100, 318, BISHOP_MATERIAL, ROOK_MATERIAL, QUEEN_MATERIAL, 10000,
                                            100, 318, BISHOP_MATERIAL, ROOK_MATERIAL, QUEEN_MATERIAL, 10000,
                                            0};
inline constexpr int endgameMaterial[13] = {110, 310, BISHOP_MATERIAL, ROOK_MATERIAL, QUEEN_MATERIAL, 10000,
                                            110, 310, BISHOP_MATERIAL, ROOK_MATERIAL, QUEEN_MATERIAL, 10000,
                                            0};

namespace eval_detail {

using Grid = std::array<int, 64>;

// Grids are written as a board is drawn, as the bishops', rooks' and queens' grids of
// board/fixedpieces.h are: rank 8 first, file a on the left. Entry i of a grid is the
// square i ^ 56 (a1 = 0).

// clang-format off
constexpr Grid pawnOpening = {
      0,   0,   0,   0,   0,   0,   0,   0,
     50,  50,  50,  50,  50,  50,  50,  50,
     10,  10,  20,  30,  30,  20,  10,  10,
      5,   5,  10,  15,  15,  10,   5,   5,
      0,   0,   0,  20,  20,   0,   0,   0,
      5,  -5, -10,   0,   0, -10,  -5,   5,
      5,  10,  10, -20, -20,  10,  10,   5,
      0,   0,   0,   0,   0,   0,   0,   0,
};

constexpr Grid pawnEndgame = {
      0,   0,   0,   0,   0,   0,   0,   0,
     50,  50,  50,  50,  50,  50,  50,  50,
     10,  10,  20,  30,  30,  20,  10,  10,
      5,   5,  10,  25,  25,  10,   5,   5,
      0,   5,   5,  10,  10,   5,   5,   0,
      1,  -1,  -1,   0,   0,  -1,  -1,   1,
      1,   1,   1,  -2,  -2,   1,   1,   1,
      0,   0,   0,   0,   0,   0,   0,   0,
};

constexpr Grid knight = {
    -50, -40, -30, -30, -30, -30, -40, -50,
    -40, -20,   0,   0,   0,   0, -20, -40,
    -30,   0,  10,  15,  15,  10,   0, -30,
    -30,   5,  15,  20,  20,  15,   5, -30,
    -30,   0,  15,  20,  20,  15,   0, -30,
    -30,   5,  10,  15,  15,  10,   5, -30,
    -40, -20,   0,   5,   5,   0, -20, -40,
    -50, -40, -30, -30, -30, -30, -40, -50,
};

constexpr Grid kingOpening = {
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -30, -40, -40, -50, -50, -40, -40, -30,
    -20, -30, -30, -40, -40, -30, -30, -20,
    -10, -20, -20, -20, -20, -20, -20, -10,
     20,  20,   0,   0,   0,   0,  20,  20,
     20,  30,  10,   0,   0,  10,  30,  20,
};

constexpr Grid kingEndgame = {
      0,  10,  20,  30,  30,  20,  10,   0,
     10,  20,  30,  40,  40,  30,  20,  10,
     20,  30,  40,  50,  50,  40,  30,  20,
     30,  40,  50,  60,  60,  50,  40,  30,
     30,  40,  50,  60,  60,  50,  40,  30,
     20,  30,  40,  50,  50,  40,  30,  20,
     10,  20,  30,  40,  40,  30,  20,  10,
      0,  10,  20,  30,  30,  20,  10,   0,
};
// clang-format on

using SquareTable = std::array<std::array<int, 64>, 13>;

// White rows read the grid upside down (a1 is the grid's bottom-left entry); black
// rows are the white rows mirrored top to bottom, which is the grid read in order.
constexpr SquareTable makeSquareTable(const Grid& pawn, const Grid& king) {
    const Grid* white[6] = {&pawn, &knight, &bishopGrid, &whiteRookGrid, &queenGrid, &king};
    SquareTable t{};
    for (int kind = 0; kind < 6; ++kind)
        for (int s = 0; s < 64; ++s) {
            t[kind][s] = (*white[kind])[s ^ 56];
            t[kind + 6][s] = kind == ROOK ? blackRookGrid[s ^ 56] : (*white[kind])[s];
        }
    return t;
}

constexpr int absolute(int x) { return x < 0 ? -x : x; }

}  // namespace eval_detail

// By Piece and Square; row NO_PIECE is zero.
inline constexpr eval_detail::SquareTable openingSquareTable =
    eval_detail::makeSquareTable(eval_detail::pawnOpening, eval_detail::kingOpening);
inline constexpr eval_detail::SquareTable endgameSquareTable =
    eval_detail::makeSquareTable(eval_detail::pawnEndgame, eval_detail::kingEndgame);

// ---- Masks ----------------------------------------------------------------------

inline constexpr Bitboard centerSquares = bit(27) | bit(28) | bit(35) | bit(36);  // d4 e4 d5 e5
inline constexpr Bitboard lightSquares = 0x55AA55AA55AA55AAULL;
inline constexpr Bitboard darkSquares = 0xAA55AA55AA55AA55ULL;

// Every square of the files left and right of the square's file.
inline constexpr std::array<Bitboard, 64> adjacentFiles = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int x = 0; x < 64; ++x)
            if (eval_detail::absolute(fileOf(x) - fileOf(s)) == 1) t[s] |= bit(x);
    return t;
}();

// By Color and Square: where an enemy pawn keeps a pawn from counting as passed.
// Within files f-1 .. f+1, white takes the squares numbered from sq (sq + 1 on rank 1)
// up to the rank-8 square of its file; black those numbered from f + 1 up to sq (none
// on rank 1). Besides the front span this holds the pawn's own square and one
// neighbour on its rank: towards h for white, towards a for black.
inline constexpr std::array<std::array<Bitboard, 64>, 2> passedPawnMask = [] {
    std::array<std::array<Bitboard, 64>, 2> t{};
    for (int s = 0; s < 64; ++s) {
        const int f = fileOf(s);
        const int whiteFirst = rankOf(s) == 0 ? s + 1 : s, whiteLast = 56 + f;
        const int blackFirst = f + 1, blackLast = rankOf(s) == 0 ? -1 : s;
        for (int x = 0; x < 64; ++x) {
            if (eval_detail::absolute(fileOf(x) - f) > 1) continue;
            if (x >= whiteFirst && x <= whiteLast) t[WHITE][s] |= bit(x);
            if (x >= blackFirst && x <= blackLast) t[BLACK][s] |= bit(x);
        }
    }
    return t;
}();

// ---- Blended values per move counter -------------------------------------------
//
// A blended value depends only on (open, end, endgame phase or not, n). Only pawn and
// knight material and the pawn and king square rows differ between the two tables, so
// only pawns, knights and kings need a blend; every other value is its opening value
// at every n.
//
// For n from BLEND_FIRST_COUNTER to 39 each counter has a row of precomputed values,
// and one more row holds the endgame values (ENDGAME phase, or n >= 40).
// Counters below BLEND_FIRST_COUNTER use its row. Why that is exact: let d = end - open
// and k = 40 - n. Every cell has |d| <= MAX_BLEND_SPREAD (110, the king on d5 and e5:
// -50 to 60), and for n <= BLEND_FIRST_COUNTER, k >= 111 > |d|, so |d / k| < 1. Then
// trunc(open + d / k) is open when d = 0, open = 0 or d has the sign of open;
// open - 1 when open > 0 > d; open + 1 when open < 0 < d. It depends on the signs of
// open and d only, not on k, so it is the same for every n <= BLEND_FIRST_COUNTER.

constexpr int BLEND_FIRST_COUNTER = -71;
constexpr int BLEND_LAST_COUNTER = PHASE_MOVES - 1;
constexpr int ENDGAME_ROW = BLEND_LAST_COUNTER - BLEND_FIRST_COUNTER + 1;

namespace eval_detail {

constexpr int maxBlendSpread() {
    int m = 0;
    for (int p = 0; p < 13; ++p) {
        m = absolute(endgameMaterial[p] - openingMaterial[p]) > m ? absolute(endgameMaterial[p] - openingMaterial[p])
                                                                  : m;
        for (int s = 0; s < 64; ++s) {
            int d = absolute(endgameSquareTable[p][s] - openingSquareTable[p][s]);
            m = d > m ? d : m;
        }
    }
    return m;
}

constexpr bool onlyPawnAndKingRowsBlend() {
    for (int p = 0; p < 13; ++p) {
        if (pieceTypeOf[p] == PAWN || pieceTypeOf[p] == KING) continue;
        for (int s = 0; s < 64; ++s)
            if (openingSquareTable[p][s] != endgameSquareTable[p][s]) return false;
    }
    return true;
}

constexpr bool onlyPawnAndKnightMaterialBlends() {
    for (int p = 0; p < 13; ++p)
        if (pieceTypeOf[p] != PAWN && pieceTypeOf[p] != KNIGHT && openingMaterial[p] != endgameMaterial[p])
            return false;
    return true;
}

}  // namespace eval_detail

constexpr int MAX_BLEND_SPREAD = eval_detail::maxBlendSpread();
static_assert(MAX_BLEND_SPREAD == 110);
static_assert(PHASE_MOVES - BLEND_FIRST_COUNTER > MAX_BLEND_SPREAD, "clamped counters must blend to a constant");
static_assert(eval_detail::onlyPawnAndKingRowsBlend());
static_assert(eval_detail::onlyPawnAndKnightMaterialBlends());

// The blended values of one move counter (or of the endgame). The evaluation adds a
// piece's material and its square value in one lookup, so the pawn, knight and king
// cells hold their sum; the pawn cells also hold the centre-pawn bonus of the pawn
// structure. All fit in 16 bits, which keeps a row below a kilobyte.
struct BlendRow {
    int material[13];       // by Piece; NO_PIECE is 0
    int16_t pawn[2][64];    // by Color and Square: material + square value + centre bonus
    int16_t knight[2][64];  // material + square value
    int16_t king[2][64];    // material + square value
};

constexpr int CENTER_PAWN_BONUS = 15;

inline constexpr std::array<BlendRow, ENDGAME_ROW + 1> blendRows = [] {
    std::array<BlendRow, ENDGAME_ROW + 1> rows{};
    for (int r = 0; r <= ENDGAME_ROW; ++r) {
        const int phase = r == ENDGAME_ROW ? ENDGAME : OPENING;
        const int n = BLEND_FIRST_COUNTER + r;
        BlendRow& row = rows[r];
        for (int p = 0; p < 13; ++p) row.material[p] = blend(openingMaterial[p], endgameMaterial[p], phase, n);
        auto cell = [&](Piece p, Square s) {
            return row.material[p] + blend(openingSquareTable[p][s], endgameSquareTable[p][s], phase, n);
        };
        for (Color c = WHITE; c <= BLACK; ++c)
            for (Square s = 0; s < 64; ++s) {
                const int centre = (centerSquares & bit(s)) ? CENTER_PAWN_BONUS : 0;
                row.pawn[c][s] = int16_t(cell(pieceByColorAndType[c][PAWN], s) + centre);
                row.knight[c][s] = int16_t(cell(pieceByColorAndType[c][KNIGHT], s));
                row.king[c][s] = int16_t(cell(pieceByColorAndType[c][KING], s));
            }
    }
    return rows;
}();

namespace eval_detail {

constexpr bool fixedPiecesAsTheBoardSumsThem() {
    for (Piece p = 0; p < 13; ++p) {
        const PieceType kind = pieceTypeOf[p];
        const bool fixed = kind == BISHOP || kind == ROOK || kind == QUEEN;
        for (Square s = 0; s < 64; ++s)
            if (fixedPieceSquare[p][s] != (fixed ? openingMaterial[p] + openingSquareTable[p][s] : 0)) return false;
    }
    return true;
}

}  // namespace eval_detail

// The evaluation adds the board's sum of bishops, rooks and queens (fixedPieceSquare)
// where it would add their material and square values, the same in every row.
static_assert(eval_detail::fixedPiecesAsTheBoardSumsThem());

// The row that holds the blended values for the phase and move counter: any int n.
constexpr int blendRowIndex(int phase, int n) {
    if (phase == ENDGAME || n > BLEND_LAST_COUNTER) return ENDGAME_ROW;
    return (n < BLEND_FIRST_COUNTER ? BLEND_FIRST_COUNTER : n) - BLEND_FIRST_COUNTER;
}

constexpr const BlendRow& blendRowFor(int phase, int n) { return blendRows[blendRowIndex(phase, n)]; }

namespace eval_detail {

constexpr bool samePawnCells(const BlendRow& a, const BlendRow& b) {
    for (Color c = WHITE; c <= BLACK; ++c)
        for (Square s = 0; s < 64; ++s)
            if (a.pawn[c][s] != b.pawn[c][s]) return false;
    return true;
}

constexpr int lastSteadyPawnRow() {
    int r = 0;
    while (r + 1 < ENDGAME_ROW && samePawnCells(blendRows[r + 1], blendRows[0])) ++r;
    return r;
}

}  // namespace eval_detail

// Rows 0 to PAWN_STEADY_LAST_ROW (move counters up to 22) have the same pawn cells:
// the pawns' blended values move away from their opening values only from there on.
constexpr int PAWN_STEADY_LAST_ROW = eval_detail::lastSteadyPawnRow();
static_assert(PAWN_STEADY_LAST_ROW + BLEND_FIRST_COUNTER == 22);
