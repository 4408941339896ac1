// What the limits of a "go" line mean for the search.
#include "search/limits.h"

#include <algorithm>

int SearchLimits::depthLimit() const {
    const bool otherLimit = timed() || nodes > 0 || mate > 0 || infinite;
    if (named.depth && (depth >= 1 || !otherLimit)) return depth;
    if (otherLimit) return 80;
    if (named.movesToGo || named.searchMoves) return 5;
    return 1;
}
