// Sliding attacks by obstruction difference, attack tests and the castling test.
#include "board/board.h"

namespace {

// Squares of line L from s up to and including the nearest blocker on each side.
inline Bitboard lineAttacks(Square s, Bitboard occupancy, Bitboard line) {
    Bitboard o = occupancy & line;
    if (!o) return line;
    Bitboard upper = o & upperMask[s];
    Bitboard lower = o & lowerMask[s];
    Bitboard u = upper ? (upper & (0 - upper)) : bit(63);
    Bitboard d = lower ? bit(highestSquare(lower)) : bit(0);
    return line & (u | (u - d));
}

}  // namespace

Bitboard Board::bishopAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(s, occupancy, diagonalRays[s]) | lineAttacks(s, occupancy, antiDiagonalRays[s]);
}

Bitboard Board::rookAttacks(Square s, Bitboard occupancy) {
    return lineAttacks(s, occupancy, fileRays[s]) | lineAttacks(s, occupancy, rankRays[s]);
}

bool Board::attackedBy(Square s, Color by) const {
    Bitboard occ = occupancy();
    Bitboard queens = piecesOf(by, QUEEN);
    if (bishopAttacks(s, occ) & (piecesOf(by, BISHOP) | queens)) return true;
    if (rookAttacks(s, occ) & (piecesOf(by, ROOK) | queens)) return true;
    if (knightAttacks[s] & piecesOf(by, KNIGHT)) return true;
    if (pawnCaptures[by ^ 1][s] & piecesOf(by, PAWN)) return true;
    return kingAttacks[s] & piecesOf(by, KING);
}

bool Board::isAttacked(Color c, PieceType t) const {
    Bitboard b = piecesOf(c, t);
    if (!b) return false;
    return attackedBy(lowestSquare(b), c ^ 1);
}

// The king's square and the squares it crosses and lands on must not be attacked;
// b1 (b8) only has to be empty for queen-side castling.
bool Board::canCastle(Color c, int side) const {
    int r = castleRights[c];
    if (r == NO_CASTLE || (r != BOTH_SIDES && r != side)) return false;
    Bitboard path = castlePath[c][side];
    if (path & occupancy()) return false;
    Square kingHome = c == WHITE ? E1 : E8;
    if (!(piecesOf(c, KING) & bit(kingHome))) return false;
    Bitboard tested = bit(kingHome);
    if (side == KING_SIDE)
        tested |= path;
    else
        tested |= bit(kingHome - 1) | bit(kingHome - 2);
    while (tested)
        if (attackedBy(popLowest(tested), c ^ 1)) return false;
    return true;
}
