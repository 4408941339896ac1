// The signed table of the fixed pieces' values that the board sums.
#include "board/fixedpieces.h"

constinit const std::array<std::array<int64_t, 64>, 13> fixedPieceBalance = [] {
    std::array<std::array<int64_t, 64>, 13> t{};
    for (Piece p = 0; p < NO_PIECE; ++p)
        for (Square s = 0; s < 64; ++s)
            t[p][s] = pieceColor[p] == WHITE ? fixedPieceSquare[p][s] : -fixedPieceSquare[p][s];
#ifdef TESSARYN_SOFT_POPCOUNT
    for (Piece p = 0; p < NO_PIECE; ++p)
        for (Square s = 0; s < 64; ++s)
            t[p][s] = t[p][s] * (int64_t(1) << board_detail::FIXED_SCORE_SHIFT) +
                      (int64_t(1) << (pieceColor[p] * board_detail::PIECE_COUNT_BITS));
#endif
    return t;
}();

#ifdef TESSARYN_SOFT_POPCOUNT
// 64 of the largest fixed cells, shifted above the counts, still fit the board's int.
static_assert([] {
    int m = 0;
    for (const auto& row : fixedPieceSquare)
        for (const int cell : row) {
            const int v = cell < 0 ? -cell : cell;
            m = v > m ? v : m;
        }
    return (int64_t(64) * m << board_detail::FIXED_SCORE_SHIFT) + (int64_t(1) << board_detail::FIXED_SCORE_SHIFT) <=
           INT32_MAX;
}());
#endif
