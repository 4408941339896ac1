// Attack tests and the castling test.
#include "board/board.h"

// Inline in both callers: the attack test of the search keeps the code it has alone.
inline bool Board::attackedThrough(Square s, Color by, Bitboard occ) const {
    const Piece first = pieceByColorAndType[by][PAWN];
    const Bitboard queens = pieces[first + QUEEN];
    if (bishopAttacks(s, occ) & (pieces[first + BISHOP] | queens)) return true;
    if (rookAttacks(s, occ) & (pieces[first + ROOK] | queens)) return true;
    if (knightAttacks[s] & pieces[first + KNIGHT]) return true;
    if (pawnCaptures[by ^ 1][s] & pieces[first]) return true;
    return kingAttacks[s] & pieces[first + KING];
}

bool Board::attackedBy(Square s, Color by) const { return attackedThrough(s, by, occupancy()); }

bool Board::isAttacked(Color c, PieceType t) const {
    Bitboard b = piecesOf(c, t);
    if (!b) return false;
    return attackedBy(lowestSquare(b), c ^ 1);
}

// The king and the rook on their squares, nothing else on the squares either goes over,
// and none of the squares the king stands on, crosses and lands on attacked. The rook is
// lifted for the attack tests: it may shield the king's path from a rook or queen behind
// it. In standard chess b1 (b8) only has to be empty for queen-side castling.
bool Board::canCastle(Color c, int side) const {
    if (!(castleRights[c] & side)) return false;
    const CastlingWay& way = castlingWay(c, side);
    const Bitboard occ = occupancy();
    if (way.empty & occ) return false;
    // Rights read from a FEN can name a king or a rook that is not there.
    if (!(piecesOf(c, KING) & bit(way.king)) || !(piecesOf(c, ROOK) & bit(way.rook))) return false;
    const Bitboard lifted = occ & ~bit(way.rook);
    for (Bitboard tested = way.kingPath; tested;)
        if (attackedThrough(popLowest(tested), c ^ 1, lifted)) return false;
    return true;
}
