// The board's self-check and speed report, and the legal move-tree walk.
#include <array>
#include <ctime>
#include <ostream>

#include "board/board.h"
#include "board/movebuffer.h"
#include "board/rate.h"

namespace {

// Processor time of the process in 64-bit microseconds, which never wrap.
int64_t processorUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Squares strictly between a and b when they share a rank, file or diagonal; empty
// otherwise.
const auto betweenSquares = [] {
    std::array<std::array<Bitboard, 64>, 64> t{};
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            const int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            if (a == b || (df != 0 && dr != 0 && df != dr && df != -dr)) continue;
            const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
            for (Square s = a + step; s != b; s += step) t[a][b] |= bit(s);
        }
    return t;
}();

// Decides most moves' legality without making them. With one king of the side to move
// the usual rules hold: a king step is legal when its target is not attacked with the
// king lifted off the board; any other move must not leave a pinned piece's line and,
// in check, must take the single checker or step between it and the king. Castling and
// en passant, and every move of a side without exactly one king, are left to making the
// move and testing the king (the definition of legality the search uses).
class Legality {
public:
    enum Verdict { ILLEGAL, LEGAL, UNKNOWN };

    explicit Legality(const Board& b) : board(b), us(b.sideToMove) {
        const Bitboard kings = b.piecesOf(us, KING);
        exact = kings != 0 && (kings & (kings - 1)) == 0;
        if (!exact) return;
        king = lowestSquare(kings);
        occ = b.occupancy();
        checkers = attackersOf(king, occ);
        const Piece first = pieceByColorAndType[us ^ 1][PAWN];
        const Bitboard queens = b.pieces[first + QUEEN];
        Bitboard snipers = ((fileRays[king] | rankRays[king]) & (b.pieces[first + ROOK] | queens)) |
                           ((diagonalRays[king] | antiDiagonalRays[king]) & (b.pieces[first + BISHOP] | queens));
        while (snipers) {
            const Square s = popLowest(snipers);
            const Bitboard between = betweenSquares[king][s] & occ;
            if (between && !(between & (between - 1)) && (between & b.colorPieces[us])) {
                pinned |= between;
                pinLine[lowestSquare(between)] = betweenSquares[king][s] | bit(s);
            }
        }
        // Out of check, a move of a piece that is neither pinned nor the king is legal;
        // pawns are left out when an en-passant capture may exist.
        if (!checkers) {
            safe = b.colorPieces[us] & ~pinned & ~kings;
            if (b.enPassant != NO_SQUARE) safe &= ~b.piecesOf(us, PAWN);
        }
    }

    // A quick yes for most moves: true only when the move is surely legal.
    bool surelyLegal(const Move& m) const { return (safe >> m.from) & 1; }

    Verdict verdict(const Move& m) const {
        if (!exact) return UNKNOWN;
        const Square from = m.from, to = m.to;
        const Piece p = board.squares[from];
        const PieceType type = pieceTypeOf[p];
        if (type == KING) {
            // Castling: two squares along the rank, or onto its own rook under Chess960 rules.
            if (from - to == 2 || to - from == 2 || (board.colorPieces[us] & bit(to))) return UNKNOWN;
            return attackersOf(to, occ ^ bit(from)) ? ILLEGAL : LEGAL;
        }
        if (type == PAWN && fileOf(from) != fileOf(to) && board.squares[to] == NO_PIECE) return UNKNOWN;
        if (checkers) {
            if (checkers & (checkers - 1)) return ILLEGAL;
            if (!((betweenSquares[king][lowestSquare(checkers)] | checkers) & bit(to))) return ILLEGAL;
        }
        if ((pinned & bit(from)) && !(pinLine[from] & bit(to))) return ILLEGAL;
        return LEGAL;
    }

    // The number of legal moves, found without generating them: the generator's targets
    // of each piece, cut by the rules of verdict(). -1 when the position needs the
    // generated list: no single king, a possible castling or en-passant move (they are
    // made and tested), or more pieces than the fast path's bounds allow (the generator
    // drops moves from a full list and walks pawns one by one in a nearly full one).
    int countLegal() const {
        if (!exact || board.enPassant != NO_SQUARE) return -1;
        const Board& b = board;
        const Bitboard* p = b.pieces;
        const Piece first = pieceByColorAndType[us][PAWN];
        for (int side : {KING_SIDE, QUEEN_SIDE})
            if ((b.castleRights[us] & side) && !(b.castlingWay(us, side).empty & occ)) return -1;
        const int pawns = popcount(p[first]), knights = popcount(p[first + KNIGHT]),
                  bishops = popcount(p[first + BISHOP]), rooks = popcount(p[first + ROOK]),
                  queens = popcount(p[first + QUEEN]);
        // At most 27 moves of a queen, 14 of a rook, 13 of a bishop, 8 of a knight or king,
        // 12 of a pawn (three targets, four promotions each); at most one capture a line.
        if (27 * queens + 14 * rooks + 13 * bishops + 8 * knights + 12 * pawns + 8 >= MAX_MOVES) return -1;
        if (8 * queens + 4 * (rooks + bishops) + 8 * (knights + pawns) + 8 > 128) return -1;

        const Bitboard own = b.colorPieces[us], enemy = b.colorPieces[us ^ 1], empty = ~occ;
        int count = 0;
        for (Bitboard t = kingAttacks[king] & ~own; t;)
            if (!attackersOf(popLowest(t), occ ^ bit(king))) ++count;
        if (checkers & (checkers - 1)) return count;
        const Bitboard allowed =
            ~own & (checkers ? betweenSquares[king][lowestSquare(checkers)] | checkers : ~Bitboard(0));
        const auto reach = [&](Square s, Bitboard targets) {
            return popcount(targets & allowed & ((pinned & bit(s)) ? pinLine[s] : ~Bitboard(0)));
        };
        for (Bitboard x = p[first + KNIGHT]; x;) {
            const Square s = popLowest(x);
            count += reach(s, knightAttacks[s]);
        }
        for (Bitboard x = p[first + BISHOP]; x;) {
            const Square s = popLowest(x);
            count += reach(s, Board::bishopAttacks(s, occ));
        }
        for (Bitboard x = p[first + ROOK]; x;) {
            const Square s = popLowest(x);
            count += reach(s, Board::rookAttacks(s, occ));
        }
        for (Bitboard x = p[first + QUEEN]; x;) {
            const Square s = popLowest(x);
            count += reach(s, Board::bishopAttacks(s, occ) | Board::rookAttacks(s, occ));
        }
        // A pawn steps onto a free square, twice from its second rank, and takes on its
        // capture squares; from its seventh rank each move is four promotions.
        const Bitboard second = us == WHITE ? 0xFFULL << 8 : 0xFFULL << 48;
        const Bitboard seventh = us == WHITE ? 0xFFULL << 48 : 0xFFULL << 8;
        for (Bitboard x = p[first]; x;) {
            const Square s = popLowest(x);
            const Bitboard from = bit(s);
            const Bitboard one = (us == WHITE ? from << 8 : from >> 8) & empty;
            const Bitboard two = (from & second) ? (us == WHITE ? one << 8 : one >> 8) & empty : 0;
            const int n = reach(s, one | two | (pawnCaptures[us][s] & enemy));
            count += (from & seventh) ? 4 * n : n;
        }
        return count;
    }

private:
    // The pieces of the side not to move that attack s through `occupancy`.
    Bitboard attackersOf(Square s, Bitboard occupancy) const {
        const Piece first = pieceByColorAndType[us ^ 1][PAWN];
        const Bitboard* p = board.pieces;
        const Bitboard queens = p[first + QUEEN];
        return (Board::bishopAttacks(s, occupancy) & (p[first + BISHOP] | queens)) |
               (Board::rookAttacks(s, occupancy) & (p[first + ROOK] | queens)) |
               (knightAttacks[s] & p[first + KNIGHT]) | (pawnCaptures[us][s] & p[first]) |
               (kingAttacks[s] & p[first + KING]);
    }

    const Board& board;
    const Color us;
    bool exact;
    Square king = NO_SQUARE;
    Bitboard occ = 0;
    Bitboard checkers = 0;
    Bitboard pinned = 0;
    Bitboard safe = 0;
    Bitboard pinLine[64];  // for each pinned piece: its pinner and the squares up to the king
};

}  // namespace

void Board::printTestReport(std::ostream& out) {
    print(out);
    const int64_t start = processorUs();
    const Color side = sideToMove;
    int count = 0;
#ifndef NDEBUG
    board_detail::skipConsistencyChecks = true;
#endif
    for (int i = 0; i < 1000000; ++i) {
        MoveBuffer it;
        generateCaptures(it, side);
        generateNonCaptures(it, side);
        const int n = it.size();
        for (int j = 0; j < n; ++j) {
            MoveBackup backup;
            doMove(it[j], backup);
            undoMove(backup);
            ++count;
        }
    }
#ifndef NDEBUG
    board_detail::skipConsistencyChecks = false;
#endif
    out << "sideToMove:  " + std::to_string(side) << '\n';
    out << "Key inc:     " + std::to_string(key) << '\n';
    out << "Key gen:     " + std::to_string(computeKey()) << '\n';
    const int64_t us = processorUs() - start;
    out << "Time:        " + std::to_string(us / 1000) << '\n';
    out << "Perft:       " + std::to_string(count) << '\n';
    out << "MoveCounter: " + std::to_string(moveCounter) << '\n';
    out << "NPS:         " + std::to_string(perSecond(count, us)) << '\n';
}

// At the last ply the legal moves are counted without generating them where the
// position allows (see Legality::countLegal()), else the moves whose legality is known
// are counted without being made.
uint64_t perftCount(Board& board, int depth) {
    if (depth <= 0) return 1;
    const Legality legality(board);
    if (depth == 1)
        if (const int n = legality.countLegal(); n >= 0) return uint64_t(n);
    MoveBuffer it;
    board.generateCaptures(it, board.sideToMove);
    board.generateNonCaptures(it, board.sideToMove);
    uint64_t nodes = 0;
    for (int i = 0; i < it.size(); ++i) {
        const Legality::Verdict verdict = legality.surelyLegal(it[i]) ? Legality::LEGAL : legality.verdict(it[i]);
        if (verdict == Legality::ILLEGAL) continue;
        if (verdict == Legality::LEGAL && depth == 1) {
            ++nodes;
            continue;
        }
        MoveBackup backup;
        board.doMove(it[i], backup);
        if (verdict == Legality::LEGAL || !board.isAttacked(board.sideToMove ^ 1, KING))
            nodes += perftCount(board, depth - 1);
        board.undoMove(backup);
    }
    return nodes;
}
