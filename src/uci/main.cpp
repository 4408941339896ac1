// Entry point (temporary: perft only).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "search/movelist.h"

int main(int argc, char** argv) {
    seedRandom();
    initZobristKeys();
    if (argc >= 3 && std::string(argv[1]) == "perft") {
        Board b;
        if (argc >= 4) {
            std::string fen;
            for (int i = 3; i < argc; ++i) {
                if (i > 3) fen += ' ';
                fen += argv[i];
            }
            b.setFen(fen);
        }
        int depth = std::atoi(argv[2]);
        MoveIterator it;
        b.generateCaptures(it, b.sideToMove);
        b.generateNonCaptures(it, b.sideToMove);
        uint64_t total = 0;
        for (int i = 0; i < it.count(); ++i) {
            MoveBackup bk;
            b.doMove(it[i], bk);
            if (!b.isAttacked(b.sideToMove ^ 1, KING)) {
                uint64_t n = perftCount(b, depth - 1);
                total += n;
                std::printf("%s: %llu\n", it[i].toString().c_str(), (unsigned long long)n);
            }
            b.undoMove(bk);
        }
        std::printf("\nNodes searched: %llu\n", (unsigned long long)total);
        return 0;
    }
    Board b;
    b.perft();
    return 0;
}
