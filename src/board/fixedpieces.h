// The values of the bishops, rooks and queens: material plus square value, the same at
// every move counter and in every phase (only pawns, knights and kings change value as
// the game goes on). The board keeps their sum as pieces move (Board::fixedPieceSum),
// so the evaluation reads the sum instead of walking these pieces; the evaluation's
// own tables take these values from here.
#pragma once

#include <array>
#include <cstdint>

#include "board/bits.h"
#include "board/tables.h"
#include "board/types.h"

inline constexpr int BISHOP_MATERIAL = 325;
inline constexpr int ROOK_MATERIAL = 520;
inline constexpr int QUEEN_MATERIAL = 975;

// Square values written as a board is drawn: rank 8 first, file a on the left. Entry i
// of a grid is the square i ^ 56 (a1 = 0). A white piece reads its grid upside down,
// a black bishop or queen reads it in order.
using SquareGrid = std::array<int, 64>;

// clang-format off
inline constexpr SquareGrid bishopGrid = {
    -20, -10, -10, -10, -10, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   5,   5,  10,  10,   5,   5, -10,
    -10,   0,  10,  10,  10,  10,   0, -10,
    -10,  10,  10,  10,  10,  10,  10, -10,
    -10,   5,   0,   0,   0,   0,   5, -10,
    -20, -10, -10, -10, -10, -10, -10, -20,
};

// The rook rows are not mirrors of each other on ranks 1 and 8: both give 5 on d8
// and e8 and 0 on rank 1, so the black row is written out in full (and read upside
// down like a white grid).
inline constexpr SquareGrid whiteRookGrid = {
      0,   0,   0,   5,   5,   0,   0,   0,
      5,  10,  10,  10,  10,  10,  10,   5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      0,   0,   0,   0,   0,   0,   0,   0,
};

inline constexpr SquareGrid blackRookGrid = {
      0,   0,   0,   5,   5,   0,   0,   0,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
     -5,   0,   0,   0,   0,   0,   0,  -5,
      5,  10,  10,  10,  10,  10,  10,   5,
      0,   0,   0,   0,   0,   0,   0,   0,
};

inline constexpr SquareGrid queenGrid = {
    -20, -10, -10,  -5,  -5, -10, -10, -20,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
     -5,   0,   5,   5,   5,   5,   0,  -5,
      0,   0,   5,   5,   5,   5,   0,  -5,
    -10,   5,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,   0,   0,   0,   0, -10,
    -20, -10, -10,  -5,  -5, -10, -10, -20,
};
// clang-format on

// Material + square value of bishops, rooks and queens by Piece and Square (the other
// rows are zero).
inline constexpr std::array<std::array<int16_t, 64>, 13> fixedPieceSquare = [] {
    std::array<std::array<int16_t, 64>, 13> t{};
    for (Piece p = 0; p < 12; ++p) {
        const PieceType kind = pieceTypeOf[p];
        if (kind != BISHOP && kind != ROOK && kind != QUEEN) continue;
        const int material = kind == BISHOP ? BISHOP_MATERIAL : kind == ROOK ? ROOK_MATERIAL : QUEEN_MATERIAL;
        const SquareGrid& grid = kind == BISHOP           ? bishopGrid
                                 : kind == QUEEN          ? queenGrid
                                 : pieceColor[p] == WHITE ? whiteRookGrid
                                                          : blackRookGrid;
        const bool upsideDown = pieceColor[p] == WHITE || kind == ROOK;
        for (Square s = 0; s < 64; ++s) t[p][s] = int16_t(material + grid[upsideDown ? s ^ 56 : s]);
    }
    return t;
}();

// fixedPieceSquare signed, positive for white and negative for black, zero for the
// other pieces and NO_PIECE: the entries the board adds and takes away as pieces move.
// 64-bit entries: a piece's row then lies at the same offset as its row of hashing
// keys, so a move addresses both with one index.
// Each entry also counts its piece in its colour's field (countedEntry() in bits.h;
// field WHITE or BLACK), so that a build without a bit-count instruction reads the
// numbers of each colour's pieces from the sum instead of counting them.
extern const std::array<std::array<int64_t, 64>, 13> fixedPieceBalance;
