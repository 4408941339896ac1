// Pseudo-legal move generation: captures and non-captures, each in a fixed order
// (pawns, knights, bishops, rooks, queens, king, then castling), squares lowest first.
#include "board/board.h"
#include "search/movelist.h"

namespace {

inline int captureKind(Piece attacker, Piece victim) {
    int a = captureValue[attacker], v = captureValue[victim];
    return v > a ? GOOD_CAPTURE : v == a ? EQUAL_CAPTURE : BAD_CAPTURE;
}

inline void addPromotions(MoveIterator& it, Square from, Square to, Color c, int type) {
    it.add(from, to, pieceByColorAndType[c][QUEEN], type);
    it.add(from, to, pieceByColorAndType[c][ROOK], type);
    it.add(from, to, pieceByColorAndType[c][BISHOP], type);
    it.add(from, to, pieceByColorAndType[c][KNIGHT], type);
}

}  // namespace

void Board::generateCaptures(MoveIterator& it, Color c) const {
    const Bitboard enemy = colorPieces[c ^ 1];
    const Bitboard occ = occupancy();
    const int seventh = c == WHITE ? 6 : 1;

    Bitboard targets = enemy;
    if (enPassant != NO_SQUARE) targets |= bit(c == WHITE ? enPassant + 8 : enPassant - 8);
    for (Bitboard pawns = piecesOf(c, PAWN); pawns;) {
        Square from = popLowest(pawns);
        Piece mover = squares[from];
        for (Bitboard to = pawnCaptures[c][from] & targets; to;) {
            Square t = popLowest(to);
            if (rankOf(from) == seventh)
                addPromotions(it, from, t, c, PROMOTION_CAPTURE);
            else
                it.add(from, t, NO_PIECE, captureKind(mover, squares[t]));
        }
    }

    auto addAll = [&](Square from, Bitboard to) {
        Piece mover = squares[from];
        while (to) {
            Square t = popLowest(to);
            it.add(from, t, NO_PIECE, captureKind(mover, squares[t]));
        }
    };
    for (Bitboard b = piecesOf(c, KNIGHT); b;) {
        Square s = popLowest(b);
        addAll(s, knightAttacks[s] & enemy);
    }
    for (Bitboard b = piecesOf(c, BISHOP); b;) {
        Square s = popLowest(b);
        addAll(s, bishopAttacks(s, occ) & enemy);
    }
    for (Bitboard b = piecesOf(c, ROOK); b;) {
        Square s = popLowest(b);
        addAll(s, rookAttacks(s, occ) & enemy);
    }
    for (Bitboard b = piecesOf(c, QUEEN); b;) {
        Square s = popLowest(b);
        addAll(s, (bishopAttacks(s, occ) | rookAttacks(s, occ)) & enemy);
    }
    if (Bitboard k = piecesOf(c, KING)) {
        Square s = lowestSquare(k);
        addAll(s, kingAttacks[s] & enemy);
    }
}

void Board::generateNonCaptures(MoveIterator& it, Color c) const {
    const Bitboard occ = occupancy();
    const Bitboard empty = ~occ;
    const int second = c == WHITE ? 1 : 6;
    const int seventh = c == WHITE ? 6 : 1;

    for (Bitboard pawns = piecesOf(c, PAWN); pawns;) {
        Square from = popLowest(pawns);
        Bitboard pushes = empty & fileRays[from] & pawnMoves[c][from];
        if (rankOf(from) == second) {
            Square front = c == WHITE ? from + 8 : from - 8;
            if (occ & bit(front)) pushes = 0;
        }
        while (pushes) {
            Square t = popLowest(pushes);
            if (rankOf(from) == seventh)
                addPromotions(it, from, t, c, PROMOTION);
            else
                it.add(from, t, NO_PIECE, QUIET);
        }
    }

    auto addAll = [&](Square from, Bitboard to) {
        while (to) it.add(from, popLowest(to), NO_PIECE, QUIET);
    };
    for (Bitboard b = piecesOf(c, KNIGHT); b;) {
        Square s = popLowest(b);
        addAll(s, knightAttacks[s] & empty);
    }
    for (Bitboard b = piecesOf(c, BISHOP); b;) {
        Square s = popLowest(b);
        addAll(s, bishopAttacks(s, occ) & empty);
    }
    for (Bitboard b = piecesOf(c, ROOK); b;) {
        Square s = popLowest(b);
        addAll(s, rookAttacks(s, occ) & empty);
    }
    for (Bitboard b = piecesOf(c, QUEEN); b;) {
        Square s = popLowest(b);
        addAll(s, (bishopAttacks(s, occ) | rookAttacks(s, occ)) & empty);
    }
    if (Bitboard k = piecesOf(c, KING)) {
        Square s = lowestSquare(k);
        addAll(s, kingAttacks[s] & empty);
    }
    const Square home = c == WHITE ? E1 : E8;
    if (canCastle(c, KING_SIDE)) it.add(home, home + 2, NO_PIECE, QUIET);
    if (canCastle(c, QUEEN_SIDE)) it.add(home, home - 2, NO_PIECE, QUIET);
}
