// Shared by the board fuzz targets: key tables drawn once, and one walk over a position
// that checks the board against itself after every operation.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "eval/evaluator.h"
#include "search/movelist.h"

namespace fuzz {

inline void drawKeys() {
    static const bool drawn = [] {
        seedRandom();
        initZobristKeys();
        return true;
    }();
    (void)drawn;
}

[[noreturn]] inline void fail(const char* what, const Board& b) {
    std::fprintf(stderr, "board check failed: %s\n", what);
    b.print();  // to standard output; the fuzz targets leave it open for this
    std::abort();
}

// Every field that make/unmake and the null move promise to restore. The key history
// is compared only at the entry the current move counter names: entries above it are
// left behind by moves taken back.
inline bool samePosition(const Board& a, const Board& b) {
    return a.key == b.key && std::memcmp(a.pieces, b.pieces, sizeof a.pieces) == 0 &&
           a.castleRights[0] == b.castleRights[0] && a.castleRights[1] == b.castleRights[1] &&
           a.castled[0] == b.castled[0] && a.castled[1] == b.castled[1] && a.enPassant == b.enPassant &&
           a.sideToMove == b.sideToMove && std::memcmp(a.squares, b.squares, sizeof a.squares) == 0 &&
           a.colorPieces[0] == b.colorPieces[0] && a.colorPieces[1] == b.colorPieces[1] &&
           a.moveCounter == b.moveCounter && a.halfMoveClock == b.halfMoveClock &&
           a.irreversibleAt == b.irreversibleAt && a.pawnsRegressed == b.pawnsRegressed &&
           a.historyAt(a.moveCounter) == b.historyAt(b.moveCounter);
}

inline MoveIterator generateAll(const Board& b) {
    MoveIterator it;
    b.generateCaptures(it, b.sideToMove);
    b.generateNonCaptures(it, b.sideToMove);
    return it;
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
    MoveIterator moves = generateAll(b);
    for (int i = 0; i < moves.count(); ++i) {
        MoveBackup backup;
        b.doMove(moves[i], backup);
        if (!b.isConsistent()) fail("after doMove", b);
        if (!b.isAttacked(b.sideToMove ^ 1, KING)) {
            evaluator.evaluate(b);
            MoveIterator replies = generateAll(b);
            (void)replies;
        }
        b.undoMove(backup);
        if (!b.isConsistent()) fail("after undoMove", b);
        if (!samePosition(b, before)) fail("undoMove did not restore the position", b);
    }

    MoveBackup backup;
    b.doNullMove(backup);
    if (!b.isConsistent()) fail("after doNullMove", b);
    evaluator.evaluate(b);
    generateAll(b);
    b.undoNullMove(backup);
    if (!samePosition(b, before)) fail("undoNullMove did not restore the position", b);
}

}  // namespace fuzz
