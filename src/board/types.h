// Core vocabulary: squares, colours, pieces, castling rights and the move record.
#pragma once

#include <cstdint>
#include <string>

using Bitboard = uint64_t;
using Square = int;
using Color = int;
using PieceType = int;
using Piece = int;

constexpr Square NO_SQUARE = 64;

constexpr Color WHITE = 0;
constexpr Color BLACK = 1;
constexpr Color NO_COLOR = 2;

constexpr PieceType PAWN = 0;
constexpr PieceType KNIGHT = 1;
constexpr PieceType BISHOP = 2;
constexpr PieceType ROOK = 3;
constexpr PieceType QUEEN = 4;
constexpr PieceType KING = 5;
constexpr PieceType NO_PIECE_TYPE = 6;

constexpr Piece WHITE_PAWN = 0;
constexpr Piece WHITE_KNIGHT = 1;
constexpr Piece WHITE_BISHOP = 2;
constexpr Piece WHITE_ROOK = 3;
constexpr Piece WHITE_QUEEN = 4;
constexpr Piece WHITE_KING = 5;
constexpr Piece BLACK_PAWN = 6;
constexpr Piece BLACK_KNIGHT = 7;
constexpr Piece BLACK_BISHOP = 8;
constexpr Piece BLACK_ROOK = 9;
constexpr Piece BLACK_QUEEN = 10;
constexpr Piece BLACK_KING = 11;
constexpr Piece NO_PIECE = 12;

constexpr int NO_CASTLE = 0;
constexpr int KING_SIDE = 1;
constexpr int QUEEN_SIDE = 2;
constexpr int BOTH_SIDES = 3;

// Kinds of move. The generators write 2, 3, 4, 5, 8 and 9; move ordering rewrites
// some moves to 0, 1, 6 and 7 and the search reads the type afterwards.
enum MoveType : int {
    NO_MOVE_TYPE = 0,
    HASH_MOVE = 1,
    GOOD_CAPTURE = 2,
    PROMOTION_CAPTURE = 3,
    PROMOTION = 4,
    EQUAL_CAPTURE = 5,
    KILLER_1 = 6,
    KILLER_2 = 7,
    QUIET = 8,
    BAD_CAPTURE = 9,
};

// A move record. The fields are kept narrow so that a list of moves stays small in
// the cache; every value the engine ever stores in them fits.
// It is trivially constructible, so that move lists cost nothing to create; every
// record the engine reads has been written first.
struct Move {
    int8_t from;
    int8_t to;
    int8_t promotion;
    int8_t type;
    int32_t score;

    Move() = default;
    constexpr Move(int f, int t, int promo, int typ, int sc = -32000)
        : from(int8_t(f)), to(int8_t(t)), promotion(int8_t(promo)), type(int8_t(typ)), score(sc) {}

    // Same from, to and promotion: how ordering and the killers compare moves.
    constexpr bool sameAs(const Move& o) const { return from == o.from && to == o.to && promotion == o.promotion; }
    constexpr bool isEmpty() const { return from == NO_SQUARE; }

    // Coordinate notation (e2e4, e7e8q); empty when either square is missing.
    std::string toString() const;
};

// The empty move: no squares, score -32000, type 0.
constexpr Move EMPTY_MOVE{NO_SQUARE, NO_SQUARE, NO_PIECE, NO_MOVE_TYPE, -32000};

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
