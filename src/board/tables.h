// Constant lookup tables of squares, pieces, leaper attacks and lines, all built at
// compile time and read-only afterwards.
#pragma once

#include <array>

#include "board/bits.h"
#include "board/types.h"

namespace tables_detail {

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Moves are tested as file and rank steps, not as square offsets, so none wraps round the board
// edge. From a1 the knight's steps keep only (1, 2) and (2, 1), which give squares 17 and 10.
constexpr Bitboard leaper(Square s, const int (&df)[8], const int (&dr)[8]) {
    Bitboard b = 0;
    for (int i = 0; i < 8; ++i) {
        int f = fileOf(s) + df[i], r = rankOf(s) + dr[i];
        if (onBoard(f, r)) b |= bit(r * 8 + f);
    }
    return b;
}

constexpr std::array<Bitboard, 64> makeKnight() {
    constexpr int df[8] = {1, 2, 2, 1, -1, -2, -2, -1};
    constexpr int dr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = leaper(s, df, dr);
    return t;
}

constexpr std::array<Bitboard, 64> makeKing() {
    constexpr int df[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    constexpr int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = leaper(s, df, dr);
    return t;
}

// Squares of s's line in direction (df, dr) and its opposite, without s.
constexpr Bitboard line(Square s, int df, int dr) {
    Bitboard b = 0;
    // One pass for each direction; both start a step away from s, so s itself never enters the
    // set.
    for (int sign = -1; sign <= 1; sign += 2) {
        int f = fileOf(s) + sign * df, r = rankOf(s) + sign * dr;
        while (onBoard(f, r)) {
            b |= bit(r * 8 + f);
            f += sign * df;
            r += sign * dr;
        }
    }
    return b;
}

constexpr std::array<Bitboard, 64> makeLine(int df, int dr) {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = line(s, df, dr);
    return t;
}

// Every square a pawn of colour c on s may push to or capture on.
constexpr std::array<std::array<Bitboard, 64>, 2> makePawnMoves() {
    std::array<std::array<Bitboard, 64>, 2> t{};
    for (int s = 0; s < 64; ++s) {
        int f = fileOf(s), r = rankOf(s);
        // A white pawn on the last rank keeps an empty entry, since s + 8 would pass square 63.
        // From e2, square 12, the set is 20, 19, 21 and, by the double step, 28.
        if (r < 7) {
            Bitboard b = bit(s + 8);
            if (f > 0) b |= bit(s + 7);
            if (f < 7) b |= bit(s + 9);
            if (r == 1) b |= bit(s + 16);
            t[WHITE][s] = b;
        }
        if (r > 0) {
            Bitboard b = bit(s - 8);
            if (f > 0) b |= bit(s - 9);
            if (f < 7) b |= bit(s - 7);
            if (r == 6) b |= bit(s - 16);
            t[BLACK][s] = b;
        }
    }
    return t;
}

}  // namespace tables_detail

inline constexpr std::array<Bitboard, 64> knightAttacks = tables_detail::makeKnight();
inline constexpr std::array<Bitboard, 64> kingAttacks = tables_detail::makeKing();
inline constexpr std::array<std::array<Bitboard, 64>, 2> pawnMoves = tables_detail::makePawnMoves();
// These lines run to the board edge whatever stands on them; sliding attacks need the occupancy as
// well.
inline constexpr std::array<Bitboard, 64> rankRays = tables_detail::makeLine(1, 0);
inline constexpr std::array<Bitboard, 64> fileRays = tables_detail::makeLine(0, 1);
inline constexpr std::array<Bitboard, 64> diagonalRays = tables_detail::makeLine(1, 1);
inline constexpr std::array<Bitboard, 64> antiDiagonalRays = tables_detail::makeLine(1, -1);

// The squares onto which a pawn of colour c on s captures.
inline constexpr std::array<std::array<Bitboard, 64>, 2> pawnCaptures = [] {
    // The pushes lie on the pawn's file, so masking with the diagonals leaves the captures alone:
    // from e2 the set d3, e3, f3, e4 becomes d3, f3.
    std::array<std::array<Bitboard, 64>, 2> t{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) t[c][s] = pawnMoves[c][s] & (diagonalRays[s] | antiDiagonalRays[s]);
    return t;
}();

// Bit s and all above it; lowerMask holds the bits below s, so the two split the board without
// overlap.
inline constexpr std::array<Bitboard, 64> upperMask = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = ~Bitboard(0) << s;
    return t;
}();

inline constexpr std::array<Bitboard, 64> lowerMask = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = bit(s) - 1;
    return t;
}();

// Squares strictly between a and b when they share a rank, file or diagonal; empty
// otherwise.
inline constexpr auto betweenSquares = [] {
    std::array<std::array<Bitboard, 64>, 64> t{};
    constexpr int df[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    constexpr int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (Square a = 0; a < 64; ++a)
        for (int d = 0; d < 8; ++d) {
            // Holds the squares walked over so far in this direction, and restarts empty for each
            // one.
            Bitboard passed = 0;
            for (int f = fileOf(a) + df[d], r = rankOf(a) + dr[d]; tables_detail::onBoard(f, r);
                 f += df[d], r += dr[d]) {
                // Stored before the square itself is added, so both ends stay out: from a1 to d1
                // the entry is b1 and c1, and to b1 it is empty.
                t[a][r * 8 + f] = passed;
                passed |= bit(r * 8 + f);
            }
        }
    return t;
}();

inline constexpr char pieceLetters[] = "PNBRQKpnbrqk ";

// Indexed by Piece, with the last entry for NO_PIECE, so an empty square can be looked up without
// a test.
inline constexpr Color pieceColor[13] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, NO_COLOR};
inline constexpr PieceType pieceTypeOf[13] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, NO_PIECE_TYPE};
// A colour's six pieces are consecutive in PieceType order, which lets callers take the pawn and
// add a type to it: 6 + ROOK is 9, the black rook. The NO_COLOR row and the NO_PIECE_TYPE column
// yield NO_PIECE.
inline constexpr Piece pieceByColorAndType[3][7] = {
    {0, 1, 2, 3, 4, 5, NO_PIECE},
    {6, 7, 8, 9, 10, 11, NO_PIECE},
    {NO_PIECE, NO_PIECE, NO_PIECE, NO_PIECE, NO_PIECE, NO_PIECE, NO_PIECE},
};

// Covers squares 0 to 63 only; NO_SQUARE is 64 and must not be used as an index.
inline constexpr const char* squareNames[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};

inline constexpr const char* startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Values that classify captures (the opening material): pawn .. king, then no piece.
inline constexpr int captureValue[13] = {100, 318, 325, 520, 975, 10000, 100, 318, 325, 520, 975, 10000, 0};

// clang-format off
enum : Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A8 = 56, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on
