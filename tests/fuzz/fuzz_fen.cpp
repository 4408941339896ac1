// Fuzz target: the FEN reader on arbitrary bytes, under standard and Chess960 rules,
// then generation, make/unmake of every move, evaluation and a null move on whatever
// position it produced.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureKeys();
    const std::string fen(reinterpret_cast<const char*>(data), size);

    // Under standard and under Chess960 rules.
    for (const bool chess960 : {false, true}) {
        Board board;
        board.setFen(fen, chess960);
        fuzz::exercise(board);

        // The reader replaces the whole position: a board with a game behind it reads
        // the same text into the same position.
        Board played;
        played.playMoves("e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 d5c6 d8a5 c6b7 e8d8 b7a8q");
        played.setFen(fen, chess960);
        if (!boardDifference(played, board, false).empty())
            fuzz::fail("setFen kept part of the previous position", played);
    }
    return 0;
}
