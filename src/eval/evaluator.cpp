// The evaluation terms and their sum. Every blended value is read from the rows of
// eval/tables.h, so the hot path has no division and no floating point.
#include "eval/evaluator.h"

namespace {

constexpr int CENTER_PAWN = 15;
constexpr int DOUBLED_PAWN = -15;
constexpr int ISOLATED_PAWN = -15;  // no friendly pawn on a neighbouring file, or none around it
constexpr int PASSED_PAWN = 20;
constexpr int BISHOP_PAIR = 30;
constexpr int KING_ZONE_ATTACK = 10;

// Castling status when the opponent has a queen / has none.
constexpr int CASTLED[2] = {20, 30};
constexpr int NO_RIGHTS[2] = {-20, -30};
constexpr int BOTH_RIGHTS = 5;

inline int materialOf(const Board& b, const BlendRow& row, Color c) {
    const Piece first = pieceByColorAndType[c][PAWN];
    int sum = 0;
    for (Piece p = first; p < first + 6; ++p) sum += popcount(b.pieces[p]) * row.material[p];
    return sum;
}

inline int squareSumOf(const Board& b, const BlendRow& row, Color c) {
    const Piece first = pieceByColorAndType[c][PAWN];
    int sum = 0;
    for (Bitboard x = b.pieces[first + PAWN]; x;) sum += row.pawn[c][popLowest(x)];
    // Knight, bishop, rook and queen cells are the same in both tables.
    for (Piece p = first + KNIGHT; p <= first + QUEEN; ++p)
        for (Bitboard x = b.pieces[p]; x;) sum += openingSquareTable[p][popLowest(x)];
    for (Bitboard x = b.pieces[first + KING]; x;) sum += row.king[c][popLowest(x)];
    return sum;
}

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

inline int pawnsOf(const Board& b, Color c) {
    const Bitboard own = b.pieces[pieceByColorAndType[c][PAWN]];
    const Bitboard enemy = b.pieces[pieceByColorAndType[c ^ 1][PAWN]];
    int sum = CENTER_PAWN * popcount(own & centerSquares);
    for (Bitboard x = own; x;) {
        const Square s = popLowest(x);
        if (own & fileRays[s]) sum += DOUBLED_PAWN;
        if (!(own & adjacentFiles[s]) || !(own & kingAttacks[s])) sum += ISOLATED_PAWN;
        if (!(enemy & passedPawnMask[c][s])) sum += PASSED_PAWN;
    }
    return sum;
}

inline int bishopPairOf(const Board& b, Color c) {
    const Bitboard bishops = b.pieces[pieceByColorAndType[c][BISHOP]];
    return (bishops & lightSquares) && (bishops & darkSquares) ? BISHOP_PAIR : 0;
}

}  // namespace

int Evaluator::computeGamePhase(const Board& board) {
    const int pieces = popcount(board.occupancy());
    const int n = board.moveCounter;
    if (n > 24 && pieces <= 14) return ENDGAME;
    if (n <= 16 && pieces > 27) return OPENING;
    return MIDDLEGAME;
}

// Attack sets run up to and including the first piece on each line, whichever colour
// it is, and those squares count. When no slider attacks anything the sum below is M
// anyway (it is 0 then), so no early return is needed.
int Evaluator::evalMobility(const Board& board, Color c) const {
    const Bitboard occ = board.occupancy();
    const Piece first = pieceByColorAndType[c][PAWN];

    Bitboard attacked = 0;
    for (Bitboard x = board.pieces[first + BISHOP]; x;) attacked |= Board::bishopAttacks(popLowest(x), occ);
    int count = popcount(attacked);
    for (Bitboard x = board.pieces[first + ROOK]; x;) {
        const Bitboard a = Board::rookAttacks(popLowest(x), occ);
        count += popcount(a);
        attacked |= a;
    }
    for (Bitboard x = board.pieces[first + QUEEN]; x;) {
        const Square s = popLowest(x);
        const Bitboard a = Board::bishopAttacks(s, occ) | Board::rookAttacks(s, occ);
        count += popcount(a);
        attacked |= a;
    }

    // The enemy king zone: the squares around its (lowest) king, and any further kings.
    // Without a king the zone is empty.
    const Color o = c ^ 1;
    const Bitboard kings = board.pieces[pieceByColorAndType[o][KING]];
    const Bitboard zone = kings ? kingAttacks[lowestSquare(kings)] | (kings & (kings - 1)) : 0;
    return count + popcount(attacked & board.colorPieces[o]) + KING_ZONE_ATTACK * popcount(attacked & zone);
}

// Every term of a colour depends on the board and the phase, never on the side to
// move, so the score is white's sum minus black's, negated when black is to move.
int Evaluator::evaluate(const Board& board) {
    gamePhase = computeGamePhase(board);
    const BlendRow& row = blendRowFor(gamePhase, board.moveCounter);
    int score = 0;
    for (Color c = WHITE; c <= BLACK; ++c) {
        const int sum = materialOf(board, row, c) + evalMobility(board, c) + squareSumOf(board, row, c) +
                        castlingOf(board, gamePhase, c) + pawnsOf(board, c) + bishopPairOf(board, c);
        score += c == WHITE ? sum : -sum;
    }
    return board.sideToMove == WHITE ? score : -score;
}

int Evaluator::material(const Board& board, Color c) const {
    return materialOf(board, blendRowFor(gamePhase, board.moveCounter), c);
}

int Evaluator::squareTableSum(const Board& board, Color c) const {
    return squareSumOf(board, blendRowFor(gamePhase, board.moveCounter), c);
}

int Evaluator::castlingStatus(const Board& board, Color c) const { return castlingOf(board, gamePhase, c); }

int Evaluator::pawnStructure(const Board& board, Color c) { return pawnsOf(board, c); }

int Evaluator::bishopPair(const Board& board, Color c) { return bishopPairOf(board, c); }
