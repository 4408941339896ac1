// Ordering scores.
#include "search/ordering.h"

namespace {

// Bonus by the type a record has after the special moves have been recognised.
inline int typeBonus(const Move& m, const Board& board, const int history[13][64]) {
    switch (m.type) {
        case PROMOTION_CAPTURE: return 70000;
        case PROMOTION: return 60000;
        case GOOD_CAPTURE: return 55000;
        case EQUAL_CAPTURE: return 50000;
        case BAD_CAPTURE: return -9000;
        case QUIET: return 5000 + history[pieceTypeOf[board.squares[m.from]]][m.to];
        default: return 0;
    }
}

}  // namespace

void orderPvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, int ply, const Move* iidMove,
                  const Move* hashMove, const Move killers[2], const int history[13][64]) {
    for (int i = 0; i < list.count(); ++i) {
        Move& m = list[i];
        const Piece victim = board.squares[m.to];
        if (victim != NO_PIECE) {
            int diff = evaluator.pieceValue(board, board.squares[m.from]) - evaluator.pieceValue(board, victim);
            m.score = ply == 0 ? m.score + diff : diff;
        }
        if (iidMove && m.sameAs(*iidMove)) {
            m.type = NO_MOVE_TYPE;
            m.score += 90000;
        } else if (hashMove && m.sameAs(*hashMove)) {
            m.type = HASH_MOVE;
            m.score += 80000;
        } else if (m.sameAs(killers[0])) {
            m.type = KILLER_1;
            m.score += 45000;
        } else if (m.sameAs(killers[1])) {
            m.type = KILLER_2;
            m.score += 40000;
        }
        m.score += typeBonus(m, board, history);
    }
    list.sort();
    list.rewind();
}

void orderQuiescenceMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator) {
    for (int i = 0; i < list.count(); ++i) {
        Move& m = list[i];
        const Piece victim = board.squares[m.to];
        if (victim != NO_PIECE)
            m.score = evaluator.pieceValue(board, board.squares[m.from]) - evaluator.pieceValue(board, victim);
        switch (m.type) {
            case PROMOTION_CAPTURE: m.score += 70000; break;
            case GOOD_CAPTURE: m.score += 55000; break;
            case EQUAL_CAPTURE: m.score += 50000; break;
            case BAD_CAPTURE: m.score -= 9000; break;
            default: break;
        }
    }
    list.sort();
    list.rewind();
}
