// The limits of one search as a "go" line gives them, read once by the UCI layer and
// handed unchanged to the agent and the search.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/movelist.h"

struct SearchLimits {
    // The stored limits. A "go" line writes the ones it names; the others keep the
    // values of an earlier line but do not limit its search (see `named`).
    int whiteTime = 0;       // milliseconds on white's clock
    int whiteIncrement = 0;  // milliseconds added after each of white's moves
    int blackTime = 0;
    int blackIncrement = 0;
    int depth = 5;      // plies
    int movesToGo = 0;  // moves to the next time control; 0 or less: none
    int moveTime = 0;   // milliseconds for this move

    // Limits that each "go" line sets afresh.
    int64_t nodes = 0;         // stop once this many nodes are counted; 0: none
    int mate = 0;              // stop at a mate in this many moves or fewer; 0: none
    MoveIterator searchMoves;  // the legal root moves to search; none: all of them
    bool infinite = false;     // "bestmove" waits for "stop"
    bool ponder = false;       // until "ponderhit" the search runs as an infinite one

    // Which of the stored limits the line named. `clock` is the side to move's clock:
    // without it the line's clock words are not read.
    struct Named {
        bool clock = false;
        bool depth = false;
        bool movesToGo = false;
        bool moveTime = false;
        bool searchMoves = false;
    } named;

    // When the "go" was read, in the search's milliseconds (0: when the search starts):
    // every deadline counts from here.
    int64_t goTime = 0;

    // Whether a deadline applies: the side to move's clock or a movetime was named.
    bool timed() const { return named.clock || named.moveTime; }
    // The depth of the last iteration: the one named; else 80 when another limit ends
    // the search; else 5 for a moves-to-go line without a clock and for a searchmoves
    // line; else 1 (a bare "go"). A depth of 0 or less alone searches nothing; beside
    // another limit it is ignored.
    int depthLimit() const;

    // The limits of "go depth d": a search that ends at depth d only, as bench and the
    // tests run it.
    static SearchLimits toDepth(int d) {
        SearchLimits l;
        l.depth = d;
        l.named.depth = true;
        return l;
    }
};
