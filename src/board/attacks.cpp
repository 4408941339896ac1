// Attack tests and the castling test.
#include "board/board.h"

bool Board::attackedBy(Square s, Color by) const {
    const Bitboard occ = occupancy();
    const Piece first = pieceByColorAndType[by][PAWN];
    const Bitboard queens = pieces[first + QUEEN];
    if (bishopAttacks(s, occ) & (pieces[first + BISHOP] | queens)) return true;
    if (rookAttacks(s, occ) & (pieces[first + ROOK] | queens)) return true;
    if (knightAttacks[s] & pieces[first + KNIGHT]) return true;
    if (pawnCaptures[by ^ 1][s] & pieces[first]) return true;
    return kingAttacks[s] & pieces[first + KING];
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
    // So must the rook: rights read from a FEN can name a corner the rook is not in.
    if (!(piecesOf(c, ROOK) & bit(side == KING_SIDE ? kingHome + 3 : kingHome - 4))) return false;
    Bitboard tested = bit(kingHome);
    if (side == KING_SIDE)
        tested |= path;
    else
        tested |= bit(kingHome - 1) | bit(kingHome - 2);
    while (tested)
        if (attackedBy(popLowest(tested), c ^ 1)) return false;
    return true;
}
