// Whether a generated capture leaves the mover's own king attacked, decided without
// making it wherever the answer is certain, and the same answer as making it and
// testing the king otherwise.
#pragma once

#include "board/board.h"

// Built once for the side to move of one position, for the captures the generator gives
// it. The king is the side's lowest-numbered king, as isAttacked() takes it.
//
// A capture that takes an enemy piece and moves no king leaves the king where it was,
// the enemy one piece fewer and the occupancy one square fewer: its own from square (the
// target was occupied and stays so). So nothing new attacks the king unless the from
// square was the only piece between the king and an enemy slider on one of its lines
// (the piece is pinned), and an attacker of the king before the move still attacks it
// after unless the move takes it (a capture cannot land between a slider and the king it
// attacks: those squares are empty). Hence, for such a capture: illegal when some
// attacker of the king stands elsewhere than on its target; else legal unless its piece
// may be pinned. The rest (a king's move, en passant, a move onto a square without an
// enemy piece, which a FEN's en-passant square can give, and a capture by a piece that
// may be pinned and is not decided by the first rule) is made and tested as before.
// Without a king every move is legal, as isAttacked() says.
class CaptureLegality {
public:
    enum Verdict { ILLEGAL, LEGAL, MAKE_AND_TEST };

    [[gnu::always_inline]] explicit CaptureLegality(const Board& b) {
        const Color c = b.sideToMove;
        kings = b.piecesOf(c, KING);
        if (!kings) {
            enemy = ~Bitboard(0);
            return;
        }
        enemy = b.colorPieces[c ^ 1];
        const Square k = lowestSquare(kings);
        const Piece first = pieceByColorAndType[c ^ 1][PAWN];
        checkers = (knightAttacks[k] & b.pieces[first + KNIGHT]) | (pawnCaptures[c][k] & b.pieces[first]) |
                   (kingAttacks[k] & b.pieces[first + KING]);
        const Bitboard occ = b.occupancy(), own = b.colorPieces[c], queens = b.pieces[first + QUEEN];
        const Bitboard diagonal = b.pieces[first + BISHOP] | queens, straight = b.pieces[first + ROOK] | queens;
        // The lookups only when an enemy slider stands on one of the king's lines.
        if ((diagonalRays[k] | antiDiagonalRays[k]) & diagonal) addSlider(k, occ, own, diagonal, Board::bishopAttacks);
        if ((fileRays[k] | rankRays[k]) & straight) addSlider(k, occ, own, straight, Board::rookAttacks);
    }

    Verdict of(const Move& m) const {
#ifdef TESSARYN_WORD32
        // Each square tested in its own half; mostly nothing checks, and then only that
        // is tested of the checkers.
        const size_t from = uint8_t(m.from), to = uint8_t(m.to);
        if (squareIn(kings, from) || !squareIn(enemy, to)) return MAKE_AND_TEST;
        if (checkers && (checkers & ~squareBit[to])) return ILLEGAL;
        return squareIn(pinned, from) ? MAKE_AND_TEST : LEGAL;
#else
        const Bitboard fromBit = squareBit[uint8_t(m.from)], toBit = squareBit[uint8_t(m.to)];
        if ((fromBit & kings) || !(toBit & enemy)) return MAKE_AND_TEST;
        if (checkers & ~toBit) return ILLEGAL;
        return (fromBit & pinned) ? MAKE_AND_TEST : LEGAL;
#endif
    }

    // The same for any generated move of the side, `pawns` being its pawns. A move onto
    // an empty square that moves no king only empties its from square: legal when
    // nothing checks and its piece cannot be pinned. A pawn's step aside onto an empty
    // square is en passant, which empties two squares, and a move in check may block:
    // both are made and tested.
    Verdict ofAny(const Move& m, Bitboard pawns) const {
        const Bitboard fromBit = squareBit[uint8_t(m.from)], toBit = squareBit[uint8_t(m.to)];
        if (toBit & enemy) return of(m);
        if ((fromBit & (kings | pinned)) || checkers) return MAKE_AND_TEST;
        return (fromBit & pawns) && ((m.from ^ m.to) & 7) ? MAKE_AND_TEST : LEGAL;
    }

private:
    // The sliders of one kind (`sliders`, seen by `attacks`) that attack the king at k,
    // and the own pieces that may be pinned against it: the first own piece on a line
    // from the king with such a slider right behind it. A few more squares may be marked
    // (where the slider's other lines cross the king's), which only costs a test.
    template <class Attacks>
    void addSlider(Square k, Bitboard occ, Bitboard own, Bitboard sliders, Attacks attacks) {
        const Bitboard seen = attacks(k, occ);
        checkers |= seen & sliders;
        const Bitboard blockers = seen & own;
        if (!blockers) return;
        for (Bitboard behind = attacks(k, occ ^ blockers) & sliders & ~seen; behind;)
            pinned |= attacks(popLowest(behind), occ) & blockers;
    }

    Bitboard kings = 0;     // the side's kings: their moves are made and tested
    Bitboard enemy = 0;     // the other side's pieces: the targets of the certain answers
    Bitboard checkers = 0;  // the enemy pieces that attack the king
    Bitboard pinned = 0;    // own pieces whose captures are made and tested
};
