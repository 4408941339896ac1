// Capture records as whole move words, looked up by the pieces involved: how the
// capture generator gives every capture its type and its first score in one step.
#pragma once

#include <array>
#include <cstdint>

#include "board/orderingbonus.h"
#include "board/tables.h"
#include "board/types.h"

// A move word holds a Move as one 64-bit integer (Move's layout, little-endian): from,
// to, promotion and type in the low four bytes, the score in the high four.
constexpr uint64_t moveWordType(int type) { return uint64_t(uint8_t(type)) << 24; }
constexpr uint64_t moveWordScore(int score) { return uint64_t(uint32_t(score)) << 32; }

// The type and the score of every capture, without its squares and promotion piece:
// by the moving piece and the piece on the target square (NO_PIECE for en passant),
// and for a capture-promotion by the piece taken.
struct CaptureWords {
    std::array<std::array<uint64_t, 16>, 13> byPieces;
    std::array<uint64_t, 16> promotions;
};

// The generator's type of a capture of `victim` by `attacker`, by the values of the
// two pieces, as described in types.h.
constexpr int captureTypeOf(Piece attacker, Piece victim) {
    const int av = captureValue[attacker], vv = captureValue[victim];
    return vv > av ? GOOD_CAPTURE : vv == av ? EQUAL_CAPTURE : BAD_CAPTURE;
}

// The generator's own records: its types, and the score of every new record.
inline constexpr CaptureWords generatorCaptureWords = [] {
    CaptureWords w{};
    for (Piece a = 0; a < 13; ++a)
        for (Piece v = 0; v < 13; ++v)
            w.byPieces[a][v] = moveWordType(captureTypeOf(a, v)) | moveWordScore(NEW_RECORD_SCORE);
    for (Piece v = 0; v < 13; ++v) w.promotions[v] = moveWordType(PROMOTION_CAPTURE) | moveWordScore(NEW_RECORD_SCORE);
    return w;
}();

// The scores the non-capture generator gives its records when asked to: `base` plus
// `bonus[piece type][target square]` for a move of one piece (castling counts as the
// king's), `promotion` for each promotion.
struct QuietScores {
    const int (*bonus)[64];
    int base;
    int promotion;
};
