// The signed table of the fixed pieces' values that the board sums.
#include "board/fixedpieces.h"

constinit const std::array<std::array<int64_t, 64>, 13> fixedPieceBalance = [] {
    std::array<std::array<int64_t, 64>, 13> t{};
    for (Piece p = 0; p < NO_PIECE; ++p)
        for (Square s = 0; s < 64; ++s)
            t[p][s] =
                countedEntry(pieceColor[p] == WHITE ? fixedPieceSquare[p][s] : -fixedPieceSquare[p][s], pieceColor[p]);
    return t;
}();

// 64 of the largest fixed cells, with the counts below them, still fit the board's int.
static_assert([] {
    int m = 0;
    for (const auto& row : fixedPieceSquare)
        for (const int cell : row) {
            const int v = cell < 0 ? -cell : cell;
            m = v > m ? v : m;
        }
    return countedEntry(int64_t(64) * m + 1, 0) <= INT32_MAX;
}());
