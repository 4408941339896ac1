// Shared by the board fuzz targets: one walk over a position that checks the board
// against itself after every operation.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "../support/board_support.h"
#include "board/board.h"
#include "board/movebuffer.h"
#include "eval/evaluator.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const Board& b) {
    std::fprintf(stderr, "board check failed: %s\n", what);
    b.print(std::cerr);
    std::abort();
}

// The position must be consistent; then every generated move is made, checked,
// evaluated when legal, its replies generated, and taken back; then a null move.
// Each step must leave a consistent board and the undo must restore the position.
inline void exercise(Board& b) {
    if (!b.isConsistent()) fail("position as read", b);
    Evaluator evaluator;
    evaluator.evaluate(b);
    b.isAttacked(b.sideToMove, KING);

    const Board before = b;
    MoveBuffer moves = generateAll(b);
    for (int i = 0; i < moves.size(); ++i) {
        MoveBackup backup;
        b.doMove(moves[i], backup);
        if (!b.isConsistent()) fail("after doMove", b);
        if (!b.isAttacked(b.sideToMove ^ 1, KING)) {
            evaluator.evaluate(b);
            MoveBuffer replies = generateAll(b);
            (void)replies;
        }
        b.undoMove(backup);
        if (!b.isConsistent()) fail("after undoMove", b);
        if (!boardDifference(b, before).empty()) fail("undoMove did not restore the position", b);
    }

    MoveBackup backup;
    b.doNullMove(backup);
    if (!b.isConsistent()) fail("after doNullMove", b);
    evaluator.evaluate(b);
    generateAll(b);
    b.undoNullMove(backup);
    if (!boardDifference(b, before).empty()) fail("undoNullMove did not restore the position", b);
}

}  // namespace fuzz
