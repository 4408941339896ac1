// Move ordering: the scores the principal-variation and quiescence searches give to
// the moves of a node, the killer update, and the history table layout.
#pragma once

#include <array>

#include "board/board.h"
#include "eval/evaluator.h"
#include "search/movelist.h"
#include "search/searchply.h"

constexpr int KILLER_PLIES = 80;

// Scores a node's list for the principal-variation search, by the node's internal-search
// move, hash move and killers (`node`, either move may be null) and the history. At the
// root (node.ply 0) the material difference of a capture is added to the record's score
// instead of replacing it.
// Writes into the records themselves: every score, and the type of the internal-search
// move (NO_MOVE_TYPE), the hash move (HASH_MOVE) and the killers (KILLER_1, KILLER_2).
// pvSearch() reads the rewritten type back for its reductions and killer updates.
// Capture values come from Evaluator::pieceValue(), which uses the phase of the
// position the evaluator evaluated last, not necessarily this board's.
// The list is not sorted: the first highest record is moved to the front
// (MoveIterator::toFront()) and the list rewound, so that MoveIterator::nextBest()
// reads it in the order MoveIterator::sort() gives.
void scorePvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, const SearchPly& node,
                  const int history[13][64]);
// Fills an empty list with the pseudo-legal moves of the side to move below the root,
// with the records, scores and types that generating them and scorePvMoves() give, in
// the same order as scorePvMoves() leaves them.
void generatePvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, const SearchPly& node,
                     const int history[13][64]);

// The quiescence ordering's capture words of each blend row (rows of the same material
// share theirs).
extern const std::array<const CaptureWords*, ENDGAME_ROW + 1> quiescenceWordsByRow;

// Fills an empty list with the captures of the side to move, each scored for the
// quiescence search as it is generated: the material difference of the moving and the
// taken piece (by the evaluator's stored phase and the board's move counter) plus the
// bonus of its type, or -32000 plus the bonus for an en-passant capture, whose target
// square is empty. Then sorts and rewinds the list. Inline: the quiescence search calls
// it at every node that does not stand pat.
inline void generateQuiescenceMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator) {
    const int row = blendRowIndex(evaluator.getGamePhase(), board.moveCounter);
    board.generateCaptures(list, board.sideToMove, *quiescenceWordsByRow[row]);
    list.sort();
    list.rewind();
}

// The move becomes the ply's first killer unless it already is; the old first killer
// moves to the second slot.
inline void updateKillers(Move killers[2], const Move& m) {
    if (!m.sameAs(killers[0])) {
        killers[1] = killers[0];
        killers[0] = m;
    }
}
