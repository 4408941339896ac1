// Whether a generated move leaves the mover's own king attacked, decided without making
// it wherever the answer is certain, and the same answer as making it and testing the
// king otherwise. The one place that knows the king's checkers and pins: the search asks
// it about its captures and moves, the perft mode about every move and, at its last ply,
// for the data to count whole move sets with.
#pragma once

#include "board/board.h"

// Built once for the side to move of one position, for the moves the generator gives
// it. The king is the side's lowest-numbered king, as isAttacked() takes it; without a
// king every move is legal, as isAttacked() says. The constructor finds the enemy pieces
// that attack the king (the checkers) and the own pieces that stand alone between the
// king and an enemy slider on one of its lines (the pinned pieces, other kings of the
// side among them); the rest is worked out when asked, so that each asker pays only for
// its own questions.
//
// A capture that takes an enemy piece and moves no king leaves the king where it was,
// the enemy one piece fewer and the occupancy one square fewer: its own from square (the
// target was occupied and stays so). So nothing new attacks the king unless the piece is
// pinned, and an attacker of the king before the move still attacks it after unless the
// move takes it (a capture cannot land between a slider and the king it attacks: those
// squares are empty). Hence, for such a capture: illegal when some attacker of the king
// stands elsewhere than on its target; else legal unless its piece is pinned. A move
// onto an empty square that moves no king only empties its from square: legal when
// nothing checks and its piece is not pinned. Those are the quick answers (ofCapture(),
// ofAny()), which leave the rest to making the move: a king's move, a pinned piece's, a
// move in check onto an empty square, en passant and a capture onto a square without an
// enemy piece (a FEN's en-passant square can give one).
//
// decide() settles all but castling, en passant (any pawn's step aside onto an empty
// square: it empties two squares) and the moves of a king of a side with several: the
// one king's step is legal when its target is not attacked with the king lifted off the
// board; any other move must keep a pinned piece on the king's line through it and, in
// check, take the single checker or land between it and the king.
class Legality {
public:
    enum Verdict { ILLEGAL, LEGAL, MAKE_AND_TEST };

    [[gnu::always_inline]] explicit Legality(const Board& b) : board(b) {
        const Color c = b.sideToMove;
        kings = b.piecesOf(c, KING);
        if (!kings) {
            enemy = ~Bitboard(0);
            return;
        }
        enemy = b.colorPieces[c ^ 1];
        const Square k = king = lowestSquare(kings);
        const Piece first = pieceByColorAndType[c ^ 1][PAWN];
        checkers = (knightAttacks[k] & b.pieces[first + KNIGHT]) | (pawnCaptures[c][k] & b.pieces[first]) |
                   (kingAttacks[k] & b.pieces[first + KING]);
        const Bitboard occ = b.occupancy(), own = b.colorPieces[c], queens = b.pieces[first + QUEEN];
        const Bitboard diagonal = b.pieces[first + BISHOP] | queens, straight = b.pieces[first + ROOK] | queens;
        // The lookups only when an enemy slider stands on one of the king's lines.
        if ((diagonalRays[k] | antiDiagonalRays[k]) & diagonal) addSlider(k, occ, own, diagonal, Board::bishopAttacks);
        if ((fileRays[k] | rankRays[k]) & straight) addSlider(k, occ, own, straight, Board::rookAttacks);
    }

    // A generated capture: the quick answer.
    Verdict ofCapture(const Move& m) const {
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

    // Any generated move of the side, `pawns` being its pawns: the quick answer. A
    // pawn's step aside onto an empty square is en passant, and a move in check may
    // block: both are made and tested.
    Verdict ofAny(const Move& m, Bitboard pawns) const {
        const Bitboard fromBit = squareBit[uint8_t(m.from)], toBit = squareBit[uint8_t(m.to)];
        if (toBit & enemy) return ofCapture(m);
        if ((fromBit & (kings | pinned)) || checkers) return MAKE_AND_TEST;
        return (fromBit & pawns) && ((m.from ^ m.to) & 7) ? MAKE_AND_TEST : LEGAL;
    }

    // Any generated move of the side, settled wherever the rules above settle it.
    Verdict decide(const Move& m) const {
        const Square from = uint8_t(m.from), to = uint8_t(m.to);
        const Bitboard fromBit = squareBit[from], toBit = squareBit[to], occ = board.occupancy();
        if (fromBit & kings) {
            // Several kings, or castling: two squares along the rank, or onto the king's
            // own rook under Chess960 rules.
            if (kings != fromBit || from - to == 2 || to - from == 2 || (toBit & board.colorPieces[board.sideToMove]))
                return MAKE_AND_TEST;
            return attackersOf(to, occ ^ fromBit) ? ILLEGAL : LEGAL;
        }
        if (!(toBit & occ) && (fromBit & board.piecesOf(board.sideToMove, PAWN)) && ((from ^ to) & 7))
            return MAKE_AND_TEST;  // en passant
        const Bitboard allowed = (fromBit & pinned) ? evasionSquares() & pinLine(from) : evasionSquares();
        return (toBit & allowed) ? LEGAL : ILLEGAL;
    }

    // The rest is what the perft mode counts whole move sets with.

    // The own pieces every generated move of which is legal: those neither a king nor
    // pinned when nothing checks, pawns left out while an en-passant capture may exist.
    Bitboard freePieces() const {
        if (checkers) return 0;
        Bitboard movers = board.colorPieces[board.sideToMove] & ~pinned & ~kings;
        if (board.enPassant != NO_SQUARE) movers &= ~board.piecesOf(board.sideToMove, PAWN);
        return movers;
    }

    Bitboard pinnedPieces() const { return pinned; }

    // The squares a move of a piece other than the king must land on: every square when
    // nothing checks, the checker and the squares between it and the king when one piece
    // checks, none in double check.
    Bitboard evasionSquares() const {
        if (!checkers) return ~Bitboard(0);
        if (checkers & (checkers - 1)) return 0;
        return betweenSquares[king][lowestSquare(checkers)] | checkers;
    }

    // The king's line through the square of a pinned piece: where that piece may go (the
    // part beyond the king is out of its reach).
    Bitboard pinLine(Square s) const {
        const Bitboard b = squareBit[s];
        if (fileRays[king] & b) return fileRays[king];
        if (rankRays[king] & b) return rankRays[king];
        if (diagonalRays[king] & b) return diagonalRays[king];
        return antiDiagonalRays[king];
    }

    // The squares the side's one king may step to (castling aside): those next to it not
    // occupied by its own pieces nor attacked once it has left its square.
    Bitboard kingSteps() const {
        const Bitboard occ = board.occupancy() ^ kings;
        Bitboard steps = 0;
        for (Bitboard t = kingAttacks[king] & ~board.colorPieces[board.sideToMove]; t;) {
            const Square s = popLowest(t);
            if (!attackersOf(s, occ)) steps |= squareBit[s];
        }
        return steps;
    }

    bool oneKing() const { return kings && !(kings & (kings - 1)); }

private:
    // The sliders of one kind (`sliders`, seen by `attacks`) that attack the king at k,
    // and the own pieces pinned against it: the first own piece on a line from the king
    // with such a slider right behind it.
    template <class Attacks>
    [[gnu::always_inline]] void addSlider(Square k, Bitboard occ, Bitboard own, Bitboard sliders, Attacks attacks) {
        const Bitboard seen = attacks(k, occ);
        checkers |= seen & sliders;
        const Bitboard blockers = seen & own;
        if (!blockers) return;
        for (Bitboard behind = attacks(k, occ ^ blockers) & sliders & ~seen; behind;)
            pinned |= betweenSquares[k][popLowest(behind)] & blockers;
    }

    // The enemy pieces that attack s through `occupancy`.
    Bitboard attackersOf(Square s, Bitboard occupancy) const {
        const Color c = board.sideToMove;
        const Piece first = pieceByColorAndType[c ^ 1][PAWN];
        const Bitboard* p = board.pieces;
        const Bitboard queens = p[first + QUEEN];
        return (Board::bishopAttacks(s, occupancy) & (p[first + BISHOP] | queens)) |
               (Board::rookAttacks(s, occupancy) & (p[first + ROOK] | queens)) |
               (knightAttacks[s] & p[first + KNIGHT]) | (pawnCaptures[c][s] & p[first]) |
               (kingAttacks[s] & p[first + KING]);
    }

    const Board& board;
    Bitboard kings = 0;     // the side's kings
    Square king = 0;        // the lowest one's square (any square without a king)
    Bitboard enemy = 0;     // the other side's pieces (every square without a king): the targets of captures
    Bitboard checkers = 0;  // the enemy pieces that attack the king
    Bitboard pinned = 0;    // the own pieces pinned against the king
};
