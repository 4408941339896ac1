// Moves read from text: coordinate notation, checked against the legal moves of the
// position before they are played.
#include <string>

#include "board/board.h"
#include "board/gamerecord.h"
#include "board/movebuffer.h"

bool Board::parseMove(const std::string& token, Move& m) const {
    if (token.size() < 4) return false;
    const int ff = token[0] - 'a', fr = token[1] - '1', tf = token[2] - 'a', tr = token[3] - '1';
    if (ff < 0 || ff > 7 || fr < 0 || fr > 7 || tf < 0 || tf > 7 || tr < 0 || tr > 7) return false;
    Piece promotion = NO_PIECE;
    if (token.size() > 4) {
        switch (token[4]) {
            case 'q':
            case 'Q': promotion = pieceByColorAndType[sideToMove][QUEEN]; break;
            case 'r':
            case 'R': promotion = pieceByColorAndType[sideToMove][ROOK]; break;
            case 'n':
            case 'N': promotion = pieceByColorAndType[sideToMove][KNIGHT]; break;
            case 'b':
            case 'B': promotion = pieceByColorAndType[sideToMove][BISHOP]; break;
            default: break;
        }
    }
    const Square from = ff + 8 * fr;
    Square to = tf + 8 * tr;
    // e1g1 and e1c1 (e8g8, e8c8) cannot be king steps: with the right's rook on h1 or a1
    // they are read as the castling, which is written as the king taking that rook.
    const Color c = sideToMove;
    if (chess960 && from == (c == WHITE ? E1 : E8) && squares[from] == pieceByColorAndType[c][KING])
        for (const int side : {KING_SIDE, QUEEN_SIDE}) {
            const CastlingWay& way = castlingWay(c, side);
            if ((castleRights[c] & side) && way.king == from && to == way.kingTo &&
                fileOf(way.rook) == (side == KING_SIDE ? 7 : 0))
                to = way.rook;
        }
    m = Move(from, to, promotion, NO_MOVE_TYPE);
    return true;
}

bool Board::findLegalMove(const Move& m, Move& found) {
    MoveBuffer list;
    generateCaptures(list, sideToMove);
    generateNonCaptures(list, sideToMove);
    for (int i = 0; i < list.size(); ++i) {
        if (!list[i].sameAs(m)) continue;
        MoveBackup backup;
        doMove(list[i], backup);
        const bool kingSafe = !isAttacked(sideToMove ^ 1, KING);
        undoMove(backup);
        if (!kingSafe) return false;
        found = list[i];
        return true;
    }
    return false;
}

std::string Board::loadMoves(const std::string& moves, GameRecord* record) {
    setStartPosition();
    if (record) record->reset(*this);
    return playMoves(moves, record);
}

// Tokens are the texts between single spaces: a run of spaces gives empty tokens, which
// are skipped.
std::string Board::playMoves(const std::string& moves, GameRecord* record) {
    size_t start = 0;
    while (start < moves.size()) {
        size_t end = moves.find(' ', start);
        if (end == std::string::npos) end = moves.size();
        const std::string token = moves.substr(start, end - start);
        start = end + 1;
        if (token.empty()) continue;
        Move m, legal;
        if (!parseMove(token, m) || !findLegalMove(m, legal)) return token;
        MoveBackup backup;
        doMove(legal, backup);
        if (record) record->add(*this);
    }
    return std::string();
}
