// The search stack: one entry per ply of the line being searched, holding what a node
// of that ply knows beyond its board and window.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/pvline.h"

// Where a node stands, as the two things it may try before its moves: a null move and
// an internal iterative-deepening search. The root is a MAIN node; a null-move search
// and an internal search start nodes of their own kind, and every other child is of
// its parent's kind.
enum class NodeKind : uint8_t {
    NO_SHORTCUTS = 0,      // neither (no search starts one; tests look at the move loop alone)
    INTERNAL_SEARCH = 1,   // inside an internal search: null move only
    NULL_MOVE_SEARCH = 2,  // inside a null-move search: internal search only, and reductions
    MAIN = 3,              // both
};

struct SearchPly {
    int ply = 0;  // distance from the root, the entry's index in the stack
    NodeKind kind = NodeKind::MAIN;
    // The killers of this ply, kept from node to node and iteration to iteration.
    Move killers[2];
    // The line the node writes when it raises its alpha. Its children of the move loop
    // and its null-move search all share one line (see pvSearch()).
    PvLine* pv = nullptr;
    // The moves the ordering puts first, null when there are none: the first move of
    // the internal search's line and the table's move. They point into the node's own
    // frame and are read only while the node orders its list.
    const Move* iidMove = nullptr;
    const Move* hashMove = nullptr;

    bool allowNullMove() const { return uint8_t(kind) & 1; }
    bool allowIid() const { return uint8_t(kind) & 2; }
};
