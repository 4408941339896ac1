// The evaluation terms and their sum. Every blended value is read from the rows of
// eval/tables.h, so the hot path has no division and no floating point.
#include "eval/evaluator.h"

namespace {

constexpr int BISHOP_PAIR = 30;
constexpr int KING_ZONE_ATTACK = 10;

// Castling status when the opponent has no queen / has one.
constexpr int CASTLED[2] = {20, 30};
constexpr int NO_RIGHTS[2] = {-20, -30};
constexpr int BOTH_RIGHTS = 5;

inline int castlingOf(const Board& b, int phase, Color c) {
    if (phase == ENDGAME) return 0;
    const bool enemyQueen = b.pieces[pieceByColorAndType[c ^ 1][QUEEN]] != 0;
    if (b.castled[c]) return CASTLED[enemyQueen];
    switch (b.castleRights[c]) {
        case BOTH_SIDES: return BOTH_RIGHTS;
        case NO_CASTLE: return NO_RIGHTS[enemyQueen];
        default: return 0;
    }
}

inline int bishopPairOf(const Board& b, Color c) {
    const Bitboard bishops = b.pieces[pieceByColorAndType[c][BISHOP]];
    return (bishops & lightSquares) && (bishops & darkSquares) ? BISHOP_PAIR : 0;
}

// The cells of the squares of x. Read through a pointer to the first cell and a
// size_t square, the row's address is computed once, not again for every piece.
template <class Cells>
[[gnu::always_inline]] inline int cellSum(Bitboard x, const Cells& cells) {
    int sum = 0;
    const auto* base = &cells[0];
    forEachSquare(x, [&](Square s) { sum += base[size_t(s)]; });
    return sum;
}

// Material and square values of the knights and king of c, its castling status and
// its bishop pair (the bishops, rooks and queens are the board's fixed-piece sum).
[[gnu::always_inline]] inline int pieceTermsOf(const Board& b, const BlendRow& row, int phase, Color c) {
    const Piece first = pieceByColorAndType[c][PAWN];
    const int sum = cellSum(b.pieces[first + KNIGHT], row.knight[c]) + cellSum(b.pieces[first + KING], row.king[c]);
    return sum + castlingOf(b, phase, c) + bishopPairOf(b, c);
}

// The number of squares each king attacks.
constexpr std::array<int8_t, 64> kingStepCount = [] {
    std::array<int8_t, 64> t{};
    for (Square s = 0; s < 64; ++s) t[s] = int8_t(popcount(kingAttacks[s]));
    return t;
}();

// The enemy king zone of c: the squares around the (lowest) king of c's opponent, and
// any further kings. Without a king the zone is empty. Without a bit-count instruction
// its number of squares is found with it, from the king's step count when the king is
// alone.
struct KingZone {
    Bitboard squares;
    int known;
    int size() const { return countOr(squares, known); }
};

[[gnu::always_inline]] inline KingZone enemyKingZone(const Board& b, Color c) {
    const Bitboard kings = b.pieces[pieceByColorAndType[c ^ 1][KING]];
    if (!kings) return {0, 0};
    const Square k = lowestSquare(kings);
    const Bitboard others = kings & (kings - 1), zone = kingAttacks[k] | others;
    return {zone, countOr(zone, others ? popcount(zone) : kingStepCount[k])};
}

// Attack sets run up to and including the first piece on each line, whichever colour
// it is, and those squares count. When no slider attacks anything the sum below is 0
// anyway, so no early return is needed.
[[gnu::always_inline]] inline int mobilityOf(const Board& b, Bitboard occ, Bitboard zone, Color c) {
    const Piece first = pieceByColorAndType[c][PAWN];
#ifdef TESSARYN_SOFT_POPCOUNT
    // Each attack set's size comes with it from the magic tables. The bishops' union is
    // the sum of their sets' sizes unless two of them share a square (two bishops on
    // squares of one colour).
    Bitboard attacked = 0, shared = 0;
    int count = 0;
    for (Bitboard x = b.pieces[first + BISHOP]; x;) {
        int n;
        const Bitboard a = bishopMagics[popLowest(x)].lookup(occ, n);
        shared |= attacked & a;
        attacked |= a;
        count += n;
    }
    if (shared) count = popcount(attacked);
    for (Bitboard x = b.pieces[first + ROOK]; x;) {
        int n;
        attacked |= rookMagics[popLowest(x)].lookup(occ, n);
        count += n;
    }
    // A queen's diagonal and straight lines share no square.
    for (Bitboard x = b.pieces[first + QUEEN]; x;) {
        const Square s = popLowest(x);
        int diagonal, straight;
        attacked |= bishopMagics[s].lookup(occ, diagonal) | rookMagics[s].lookup(occ, straight);
        count += diagonal + straight;
    }
#else
    Bitboard attacked = 0;
    for (Bitboard x = b.pieces[first + BISHOP]; x;) attacked |= Board::bishopAttacks(popLowest(x), occ);
    int count = popcount(attacked);
    for (Bitboard x = b.pieces[first + ROOK]; x;) {
        const Bitboard a = Board::rookAttacks(popLowest(x), occ);
        count += popcount(a);
        attacked |= a;
    }
    for (Bitboard x = b.pieces[first + QUEEN]; x;) {
        const Square s = popLowest(x);
        const Bitboard a = Board::bishopAttacks(s, occ) | Board::rookAttacks(s, occ);
        count += popcount(a);
        attacked |= a;
    }
#endif
    return count + popcount(attacked & b.colorPieces[c ^ 1]) + KING_ZONE_ATTACK * popcountMostlyEmpty(attacked & zone);
}

// A bishop attacks at most 13 squares, a rook 14, a queen 27, and each enemy piece and
// each square of the enemy king zone counts at most once. Without sliders the term is 0.
[[gnu::always_inline]] inline int ceilingOf(const Board& b, KingZone zone, Color c) {
    const Piece first = pieceByColorAndType[c][PAWN];
    const Bitboard bishops = b.pieces[first + BISHOP], rooks = b.pieces[first + ROOK];
    const Bitboard queens = b.pieces[first + QUEEN];
    if (!(bishops | rooks | queens)) return 0;
#ifdef TESSARYN_SOFT_POPCOUNT
    // Without POPCNT a bit count costs some twenty instructions: the few sliders are
    // walked instead, each with the reach of its piece.
    static constexpr int8_t reachOf[13] = {0, 0, 13, 14, 27, 0, 0, 0, 13, 14, 27, 0, 0};
    int reach = 0;
    forEachSquare(bishops | rooks | queens, [&](Square s) { reach += reachOf[b.squares[s]]; });
#else
    const int reach = 13 * popcount(bishops) + 14 * popcount(rooks) + 27 * popcount(queens);
#endif
    return reach + b.pieceCount(c ^ 1) + KING_ZONE_ATTACK * zone.size();
}

// The pawn cells of a row between the steady rows and the endgame row, white's minus
// black's: few evaluations need them, so they stay out of the evaluation's body.
[[gnu::noinline]] int middleRowPawnCells(const BlendRow& row, Bitboard white, Bitboard black) {
    return pawnCellsOf(row, WHITE, white) - pawnCellsOf(row, BLACK, black);
}

}  // namespace

// The pieces are counted only at the move counters where their number decides.
int Evaluator::computeGamePhase(const Board& board) {
    const int n = board.moveCounter;
    if (n > 24) return board.pieceCount() <= 14 ? ENDGAME : MIDDLEGAME;
    if (n <= 16 && board.pieceCount() > 27) return OPENING;
    return MIDDLEGAME;
}

int Evaluator::evalMobility(const Board& board, Color c) const {
    return mobilityOf(board, board.occupancy(), enemyKingZone(board, c).squares, c);
}

// The pawn table holds the pawn cells of the rows where they do not change; in the
// rows between, they are added up apart.
[[gnu::always_inline]] inline int Evaluator::pawnTerms(const Board& board, int r) {
    const Bitboard white = board.pieces[WHITE_PAWN], black = board.pieces[BLACK_PAWN];
    const PawnEntry& e = pawnTable.probe(white, black);
    if (r <= PAWN_STEADY_LAST_ROW) return e.shape + e.steadyCells;
    if (r == ENDGAME_ROW) return e.shape + e.endgameCells;
    return e.shape + middleRowPawnCells(blendRows[r], white, black);
}

// Every term of a colour depends on the board and the phase, never on the side to
// move, so the score is white's sum minus black's; the callers negate it when black is
// to move.
[[gnu::always_inline]] inline int Evaluator::whiteScore(const Board& board) {
    gamePhase = computeGamePhase(board);
    const int r = blendRowIndex(gamePhase, board.moveCounter);
    const BlendRow& row = blendRows[r];
    return board.fixedPieceScore() + pieceTermsOf(board, row, gamePhase, WHITE) -
           pieceTermsOf(board, row, gamePhase, BLACK) + pawnTerms(board, r);
}

int Evaluator::evaluate(const Board& board) {
    const Color us = board.sideToMove;
    const Bitboard occ = board.occupancy();
    const int score = whiteScore(board);
    return (us == WHITE ? score : -score) + mobilityOf(board, occ, enemyKingZone(board, us).squares, us) -
           mobilityOf(board, occ, enemyKingZone(board, us ^ 1).squares, us ^ 1);
}

int Evaluator::mobilityCeiling(const Board& board, Color c) { return ceilingOf(board, enemyKingZone(board, c), c); }

// The sliding-piece terms are left out while the other terms and the bounds of the
// sliding-piece terms already settle on which side of the window the score lies; a
// side's term replaces its bound only when needed. One body per side to move, so every
// colour below is a constant.
template <Color US>
[[gnu::always_inline]] inline int Evaluator::boundedScore(const Board& board, int alpha, int beta) {
    const int score = whiteScore(board);
    const int rest = US == WHITE ? score : -score;
    // The zones around our king and around theirs are each found once for its bound
    // and its term, when the first of them is needed.
    // At or above beta only their term can take the score below beta: their bound,
    // then their term, then our bound on top of it. Our bound alone cannot settle it
    // here (it is at least beta), so it is not computed first.
    if (rest >= beta) {
        const KingZone ourZone = enemyKingZone(board, US ^ 1);
        const int low = rest - ceilingOf(board, ourZone, US ^ 1);
        if (low >= beta) return low;
        const int withTheirs = rest - mobilityOf(board, board.occupancy(), ourZone.squares, US ^ 1);
        if (withTheirs >= beta) return withTheirs;
        const KingZone theirZone = enemyKingZone(board, US);
        const int upper = withTheirs + ceilingOf(board, theirZone, US);
        if (upper <= alpha && upper < beta) return upper;
        return withTheirs + mobilityOf(board, board.occupancy(), theirZone.squares, US);
    }
    // Below beta, mirrored: our bound, then our term, then their bound taken from it.
    // Their bound alone cannot settle it here (it is below beta).
    const KingZone theirZone = enemyKingZone(board, US);
    const int high = rest + ceilingOf(board, theirZone, US);
    if (high <= alpha && high < beta) return high;
    const int withOurs = rest + mobilityOf(board, board.occupancy(), theirZone.squares, US);
    if (withOurs <= alpha && withOurs < beta) return withOurs;
    const KingZone ourZone = enemyKingZone(board, US ^ 1);
    const int lower = withOurs - ceilingOf(board, ourZone, US ^ 1);
    if (lower >= beta) return lower;
    return withOurs - mobilityOf(board, board.occupancy(), ourZone.squares, US ^ 1);
}

int Evaluator::evaluateWithin(const Board& board, int alpha, int beta) {
    return board.sideToMove == WHITE ? boundedScore<WHITE>(board, alpha, beta)
                                     : boundedScore<BLACK>(board, alpha, beta);
}

// The single terms, for tests and diagnostics; evaluate() adds the same values in
// fewer steps.

int Evaluator::material(const Board& board, Color c) const {
    const BlendRow& row = blendRowFor(gamePhase, board.moveCounter);
    const Piece first = pieceByColorAndType[c][PAWN];
    int sum = 0;
    for (Piece p = first; p < first + 6; ++p) sum += popcount(board.pieces[p]) * row.material[p];
    return sum;
}

int Evaluator::squareTableSum(const Board& board, Color c) const {
    const Piece first = pieceByColorAndType[c][PAWN];
    int sum = 0;
    for (Piece p = first; p < first + 6; ++p)
        for (Bitboard x = board.pieces[p]; x;) {
            const Square s = popLowest(x);
            sum += blend(openingSquareTable[p][s], endgameSquareTable[p][s], gamePhase, board.moveCounter);
        }
    return sum;
}

int Evaluator::castlingStatus(const Board& board, Color c) const { return castlingOf(board, gamePhase, c); }

int Evaluator::pawnStructure(const Board& board, Color c) {
    const Bitboard own = board.pieces[pieceByColorAndType[c][PAWN]];
    const Bitboard enemy = board.pieces[pieceByColorAndType[c ^ 1][PAWN]];
    return CENTER_PAWN_BONUS * popcount(own & centerSquares) + pawnShapeOf(c, own, enemy);
}

int Evaluator::bishopPair(const Board& board, Color c) { return bishopPairOf(board, c); }
