// The board's self-check and speed report, and the legal move-tree walk.
#include <ctime>
#include <ostream>

#include "board/board.h"
#include "board/legality.h"
#include "board/movebuffer.h"
#include "board/rate.h"

namespace {

// Processor time of the process in 64-bit microseconds, which never wrap.
int64_t processorUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The number of legal moves, found without generating them: the generator's targets of
// each piece, cut by the decider's rules (see Legality::decide()). -1 when the
// position needs the generated list: no single king, a possible castling or en-passant
// move (they are made and tested), or more pieces than the fast path's bounds allow (the
// generator drops moves from a full list and walks pawns one by one in a nearly full
// one). Everything it calls is inlined into it: a 32-bit build without a bit-count
// instruction otherwise calls popcount() out of line for every piece.
[[gnu::flatten]] int countLegal(const Board& b, const Legality& legality) {
    if (!legality.oneKing() || b.enPassant != NO_SQUARE) return -1;
    const Color us = b.sideToMove;
    const Bitboard* p = b.pieces;
    const Piece first = pieceByColorAndType[us][PAWN];
    const Bitboard occ = b.occupancy();
    for (int side : {KING_SIDE, QUEEN_SIDE})
        if ((b.castleRights[us] & side) && !(b.castlingWay(us, side).empty & occ)) return -1;
    const int pawns = popcount(p[first]), knights = popcount(p[first + KNIGHT]), bishops = popcount(p[first + BISHOP]),
              rooks = popcount(p[first + ROOK]), queens = popcount(p[first + QUEEN]);
    // At most 27 moves of a queen, 14 of a rook, 13 of a bishop, 8 of a knight or king,
    // 12 of a pawn (three targets, four promotions each); at most one capture a line.
    if (27 * queens + 14 * rooks + 13 * bishops + 8 * knights + 12 * pawns + 8 >= MAX_MOVES) return -1;
    if (8 * queens + 4 * (rooks + bishops) + 8 * (knights + pawns) + 8 > 128) return -1;

    int count = popcount(legality.kingSteps());
    const Bitboard evasions = legality.evasionSquares();
    if (!evasions) return count;
    const Bitboard own = b.colorPieces[us], enemy = b.colorPieces[us ^ 1], empty = ~occ;
    const Bitboard allowed = ~own & evasions, pinned = legality.pinnedPieces();
    // A pawn steps onto a free square, twice from its second rank, and takes on its
    // capture squares; from its seventh rank each move is four promotions.
    const Bitboard second = us == WHITE ? 0xFFULL << 8 : 0xFFULL << 48;
    const Bitboard seventh = us == WHITE ? 0xFFULL << 48 : 0xFFULL << 8;
    const auto pawnTargets = [&](Square s) {
        const Bitboard from = bit(s);
        const Bitboard one = (us == WHITE ? from << 8 : from >> 8) & empty;
        const Bitboard two = (from & second) ? (us == WHITE ? one << 8 : one >> 8) & empty : 0;
        return one | two | (pawnCaptures[us][s] & enemy);
    };
    const auto reach = [&](Bitboard targets) { return popcount(targets & allowed); };
    // The pieces that are not pinned, each kind in a loop of its own.
    for (Bitboard x = p[first + KNIGHT] & ~pinned; x;) {
        const Square s = popLowest(x);
        count += reach(knightAttacks[s]);
    }
    for (Bitboard x = p[first + BISHOP] & ~pinned; x;) {
        const Square s = popLowest(x);
        count += reach(Board::bishopAttacks(s, occ));
    }
    for (Bitboard x = p[first + ROOK] & ~pinned; x;) {
        const Square s = popLowest(x);
        count += reach(Board::rookAttacks(s, occ));
    }
    for (Bitboard x = p[first + QUEEN] & ~pinned; x;) {
        const Square s = popLowest(x);
        count += reach(Board::bishopAttacks(s, occ) | Board::rookAttacks(s, occ));
    }
    for (Bitboard x = p[first] & ~pinned; x;) {
        const Square s = popLowest(x);
        const int n = reach(pawnTargets(s));
        count += (bit(s) & seventh) ? 4 * n : n;
    }
    // The pinned ones move along the king's line only; a pinned knight never moves.
    for (Bitboard x = pinned; x;) {
        const Square s = popLowest(x);
        const PieceType type = pieceTypeOf[b.squares[s]];
        Bitboard targets = 0;
        if (type == PAWN) targets = pawnTargets(s);
        if (type == BISHOP || type == QUEEN) targets |= Board::bishopAttacks(s, occ);
        if (type == ROOK || type == QUEEN) targets |= Board::rookAttacks(s, occ);
        const int n = reach(targets & legality.pinLine(s));
        count += type == PAWN && (bit(s) & seventh) ? 4 * n : n;
    }
    return count;
}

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
// position allows (see countLegal()), else the moves whose legality is known are
// counted without being made.
uint64_t perftCount(Board& board, int depth) {
    if (depth <= 0) return 1;
    const Legality legality(board);
    if (depth == 1)
        if (const int n = countLegal(board, legality); n >= 0) return uint64_t(n);
    MoveBuffer it;
    board.generateCaptures(it, board.sideToMove);
    board.generateNonCaptures(it, board.sideToMove);
    const Bitboard sure = legality.freePieces();
    uint64_t nodes = 0;
    for (int i = 0; i < it.size(); ++i) {
        const Legality::Verdict verdict = (sure >> it[i].from) & 1 ? Legality::LEGAL : legality.decide(it[i]);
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
