// Where the search reads the Syzygy tables: at a node right after a capture or a pawn
// move, and at the root, which the tables answer on their own.
#include <vector>

#include "search/search.h"
#include "search/tablebase.h"

bool SimplePVSearch::probeTablebase(Board& b, int depth, int ply, int& value) {
    const int pieces = popcount(b.occupancy());
    if (pieces > tablebases.pieces || (pieces == tablebases.pieces && depth < tablebases.probeDepth)) return false;
    const tablebase::Wdl wdl = tablebase::probeWdl(b);
    if (wdl == tablebase::UNKNOWN) return false;
    ++nodes;
    ++tbHits;
    value = tablebase::score(wdl, ply, tablebases.fiftyMoveRule);
    if (table) table->store(b.key, value, depth, ply, EXACT, EMPTY_MOVE);
    return true;
}

namespace {

// The root's moves that `moves` names, in their order.
void keepRootMoves(MoveIterator& rootMoves, const std::vector<tablebase::RootMove>& moves) {
    MoveIterator kept;
    for (int i = 0; i < rootMoves.count(); ++i)
        for (const tablebase::RootMove& m : moves)
            if (rootMoves[i].sameAs(m.move)) {
                kept.add(rootMoves[i]);
                break;
            }
    rootMoves.copyFrom(kept);
}

// The tables' best reply in the position after `m`, or none (from NO_SQUARE) when the
// game ends there or the tables cannot tell.
Move tableReply(const Board& root, const Move& m, bool fiftyMoveRule) {
    Board after = root;
    MoveBackup backup;
    after.doMove(m, backup);
    std::vector<tablebase::RootMove> replies;
    if (!tablebase::probeRoot(after, fiftyMoveRule ? after.halfMoveClock : 0, replies)) return EMPTY_MOVE;
    tablebase::keepBest(replies, fiftyMoveRule);
    return replies.front().move;
}

}  // namespace

bool SimplePVSearch::answerFromTablebase(Board& b, Move& best) {
    if ((b.castleRights[WHITE] | b.castleRights[BLACK]) || popcount(b.occupancy()) > tablebases.pieces) return false;
    const bool rule = tablebases.fiftyMoveRule;
    std::vector<tablebase::RootMove> moves;
    const bool withDistance = tablebase::probeRoot(b, rule ? b.halfMoveClock : 0, moves);
    if (!withDistance && !tablebase::probeRootWdl(b, moves)) return false;
    ++tbHits;
    // Only the moves "go searchmoves" left in the root list.
    std::erase_if(moves, [&](const tablebase::RootMove& m) {
        for (int i = 0; i < rootMoves.count(); ++i)
            if (rootMoves[i].sameAs(m.move)) return false;
        return true;
    });
    if (moves.empty()) return false;
    tablebase::keepBest(moves, rule);
    if (!withDistance) {
        // The win/draw/loss tables cannot tell how to make progress: the search chooses
        // among the moves that keep the value.
        keepRootMoves(rootMoves, moves);
        return false;
    }

    const int value = tablebase::score(moves.front().wdl, 0, rule);
    const tablebase::Wdl counted = tablebase::counted(moves.front().wdl, rule);
    const int count = std::min<int>(std::max(multiPv, 1), int(moves.size()));
    const std::string chances = counted == tablebase::WIN    ? " wdl 1000 0 0"
                                : counted == tablebase::LOSS ? " wdl 0 0 1000"
                                                             : " wdl 0 1000 0";
    for (int i = 0; i < count; ++i) {
        const Move& m = moves[size_t(i)].move;
        const Move reply = tableReply(b, m, rule);
        std::string line = " " + m.toString();
        if (reply.from != NO_SQUARE) line += " " + reply.toString();
        if (i == 0) lastLine = line;
        const std::string which = count > 1 ? " multipv " + std::to_string(i + 1) : "";
        if (printInfo)
            output("info depth 1" + which + " score " + scoreText(value) + (showWdl ? chances : "") + " nodes 0" +
                   tbHitsText() + " pv" + line);
    }
    best = moves.front().move;
    best.score = value;
    return true;
}
