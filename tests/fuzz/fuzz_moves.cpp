// Fuzz target: a move list played from a position, then the same checks as the FEN
// target. The first byte chooses the position: '0' to '9' (modulo 10) pick one of the
// positions below; '#' makes the rest of the first line a FEN of the fuzzer's own, read
// under Chess960 rules when its castling field names files (as the perft mode reads it).
// The text after it is handed to Board::playMoves().
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_board.h"

namespace {

// Start position, castling both ways, en passant on either side, promotions with and
// without capture, and a side without a king.
const char* const positions[10] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/8 w - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 1000",
    "8/8/8/8/8/8/6k1/4K2R w K - 99 1",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ensureKeys();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    Board board;
    std::string moves;
    if (data[0] == '#') {
        const size_t eol = text.find('\n');
        const std::string fen = text.substr(0, eol);
        board.setFen(fen, Board::castlingFieldNamesFiles(fen));
        moves = eol == std::string::npos ? std::string() : text.substr(eol + 1);
    } else {
        board.setFen(positions[uint8_t(data[0] - '0') % 10]);
        moves = text;
    }
    board.playMoves(moves);
    fuzz::exercise(board);
    return 0;
}
