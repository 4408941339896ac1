// Recording a game's positions and telling which of them repeat.
#include "board/gamerecord.h"

#include "board/board.h"
#include "board/movebuffer.h"

namespace {

// Whether the side to move has a legal en-passant capture: only then does the
// en-passant square make the position differ from the same one without it.
bool enPassantCapturable(const Board& position) {
    const Square pawnSquare = position.enPassant;
    if (pawnSquare == NO_SQUARE) return false;
    const Color side = position.sideToMove;
    if (position.squares[pawnSquare] != pieceByColorAndType[side ^ 1][PAWN]) return false;
    const Square target = side == WHITE ? pawnSquare + 8 : pawnSquare - 8;
    Board b = position;
    MoveBuffer captures;
    b.generateCaptures(captures, side);
    for (const Move& m : captures) {
        if (m.to != target || b.squares[m.from] != pieceByColorAndType[side][PAWN]) continue;
        Move legal;
        if (b.findLegalMove(m, legal)) return true;
    }
    return false;
}

}  // namespace

RulePosition::RulePosition(const Board& b) {
    std::memcpy(squares, b.squares, sizeof squares);
    sideToMove = uint8_t(b.sideToMove);
    castleRights = uint8_t(b.castleRights[WHITE] * 4 + b.castleRights[BLACK]);
    for (const Color c : {WHITE, BLACK})
        for (const int side : {KING_SIDE, QUEEN_SIDE})
            castleRooks[2 * c + (side >> 1)] =
                uint8_t(b.castleRights[c] & side ? b.castlingWay(c, side).rook : NO_SQUARE);
    enPassant = uint8_t(enPassantCapturable(b) ? b.enPassant : NO_SQUARE);
}

void GameRecord::reset(const Board& b) {
    first = 0;
    count = 1;
    positions[0] = RulePosition(b);
}

void GameRecord::add(const Board& b) {
    if (b.halfMoveClock == 0) {
        reset(b);
        return;
    }
    if (count == CAPACITY) {
        first = (first + 1) % CAPACITY;
        --count;
    }
    positions[(first + count) % CAPACITY] = RulePosition(b);
    ++count;
}

int GameRecord::occurrences(const RulePosition& p) const {
    int n = 0;
    for (int i = 0; i < count; ++i) n += at(i) == p;
    return n;
}
