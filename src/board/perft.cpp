// The board's self-check and speed report, and the legal move-tree walk.
#include <ctime>

#include "board/board.h"
#include "search/movelist.h"
#include "uci/output.h"

namespace {

int processorMs() { return int(std::clock() / (CLOCKS_PER_SEC / 1000)); }

}  // namespace

void Board::perft() {
    print();
    const int start = processorMs();
    const Color side = sideToMove;
    int count = 0;
    for (int i = 0; i < 1000000; ++i) {
        MoveIterator it;
        generateCaptures(it, side);
        generateNonCaptures(it, side);
        for (int j = 0; j < it.count(); ++j) {
            MoveBackup backup;
            doMove(it[j], backup);
            undoMove(backup);
            ++count;
        }
    }
    sendLine("sideToMove:  " + std::to_string(side));
    sendLine("Key inc:     " + std::to_string(key));
    sendLine("Key gen:     " + std::to_string(computeKey()));
    sendLine("Time:        " + std::to_string(processorMs() - start));
    sendLine("Perft:       " + std::to_string(count));
    sendLine("MoveCounter: " + std::to_string(moveCounter));
    // Under one second the count itself is shown rather than dividing by zero.
    const int seconds = (processorMs() - start) / 1000;
    sendLine("NPS:         " + std::to_string(seconds > 0 ? count / seconds : count));
}

uint64_t perftCount(Board& board, int depth) {
    if (depth <= 0) return 1;
    MoveIterator it;
    board.generateCaptures(it, board.sideToMove);
    board.generateNonCaptures(it, board.sideToMove);
    uint64_t nodes = 0;
    for (int i = 0; i < it.count(); ++i) {
        MoveBackup backup;
        board.doMove(it[i], backup);
        if (!board.isAttacked(board.sideToMove ^ 1, KING)) nodes += depth == 1 ? 1 : perftCount(board, depth - 1);
        board.undoMove(backup);
    }
    return nodes;
}
