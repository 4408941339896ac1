// Making and taking back moves and null moves, and playing moves given as text.
#include <climits>

#include "board/board.h"
#include "board/zobrist.h"
#include "uci/stringutil.h"

namespace {

// Castling rights lost when a piece leaves or is captured on a square.
constexpr int rightsLostAt(Square s, Color& owner) {
    switch (s) {
        case A1: owner = WHITE; return QUEEN_SIDE;
        case H1: owner = WHITE; return KING_SIDE;
        case A8: owner = BLACK; return QUEEN_SIDE;
        case H8: owner = BLACK; return KING_SIDE;
        default: owner = NO_COLOR; return NO_CASTLE;
    }
}

}  // namespace

void Board::doMove(const Move& m, MoveBackup& b) {
    const Square from = m.from, to = m.to;
    const Piece promotion = m.promotion;
    const Color side = sideToMove, opp = side ^ 1;
    const Piece p = squares[from];
    const Piece c = squares[to];
    const Square e0 = enPassant;

    b.key = key;
    b.from = from;
    b.to = to;
    b.movedPiece = p;
    b.enPassant = e0;
    b.castleRights[WHITE] = castleRights[WHITE];
    b.castleRights[BLACK] = castleRights[BLACK];
    b.halfMoveClock = halfMoveClock;
    b.irreversibleAt = irreversibleAt;
    b.castledWhiteKingSide = b.castledWhiteQueenSide = false;
    b.castledBlackKingSide = b.castledBlackQueenSide = false;
    ++halfMoveClock;

    liftPiece(p, from);
    key ^= pieceSquareKeys[p][from];

    if (c != NO_PIECE) {
        liftPiece(c, to);
        key ^= pieceSquareKeys[c][to];
        b.hasCapture = true;
        b.capturedPiece = c;
        b.capturedSquare = to;
        halfMoveClock = 0;
    } else {
        b.hasCapture = false;
        b.capturedPiece = NO_PIECE;
        b.capturedSquare = NO_SQUARE;
    }

    const Piece placed = promotion == NO_PIECE ? p : promotion;
    b.hasPromotion = promotion != NO_PIECE;
    putPiece(placed, to);
    key ^= pieceSquareKeys[placed][to];

    const int oldRights = castleRights[WHITE] * 4 + castleRights[BLACK];

    if (!castled[side] && castleRights[side] != NO_CASTLE) {
        // The rook moves only when it stands in its corner and its target is empty:
        // rights read from a FEN, or text moves, can name a castling whose rook is
        // missing, and moving it then would leave the board inconsistent. Such a king
        // move is an ordinary king move.
        auto moveRook = [&](Piece rook, Square rf, Square rt) {
            if (squares[rf] != rook || squares[rt] != NO_PIECE) return false;
            liftPiece(rook, rf);
            putPiece(rook, rt);
            key ^= pieceSquareKeys[rook][rf] ^ pieceSquareKeys[rook][rt];
            return true;
        };
        if (p == WHITE_KING) {
            if (from == E1 && to == G1) {
                if (moveRook(WHITE_ROOK, H1, F1)) b.castledWhiteKingSide = castled[WHITE] = true;
            } else if (from == E1 && to == C1) {
                if (moveRook(WHITE_ROOK, A1, D1)) b.castledWhiteQueenSide = castled[WHITE] = true;
            }
            castleRights[WHITE] = NO_CASTLE;
        } else if (p == BLACK_KING) {
            if (from == E8 && to == G8) {
                if (moveRook(BLACK_ROOK, H8, F8)) b.castledBlackKingSide = castled[BLACK] = true;
            } else if (from == E8 && to == C8) {
                if (moveRook(BLACK_ROOK, A8, D8)) b.castledBlackQueenSide = castled[BLACK] = true;
            }
            castleRights[BLACK] = NO_CASTLE;
        } else if (p == pieceByColorAndType[side][ROOK]) {
            Color owner;
            int lost = rightsLostAt(from, owner);
            if (owner == side) castleRights[side] &= ~lost;
        }
    }

    if (!castled[opp] && castleRights[opp] != NO_CASTLE && c == pieceByColorAndType[opp][ROOK]) {
        Color owner;
        int lost = rightsLostAt(to, owner);
        if (owner == opp) castleRights[opp] &= ~lost;
    }

    key ^= castleKeys[oldRights] ^ castleKeys[castleRights[WHITE] * 4 + castleRights[BLACK]];

    if (e0 != NO_SQUARE) key ^= enPassantKeys[fileOf(e0)];
    enPassant = NO_SQUARE;

    if (p == pieceByColorAndType[side][PAWN]) {
        halfMoveClock = 0;
        const Piece oppPawn = pieceByColorAndType[opp][PAWN];
        // En passant: a pawn moving diagonally to an empty square takes the pawn that
        // has just made a double step, when that pawn really stands there.
        if (e0 != NO_SQUARE && fileOf(from) != fileOf(to) && c == NO_PIECE && squares[e0] == oppPawn) {
            liftPiece(oppPawn, e0);
            key ^= pieceSquareKeys[oppPawn][e0];
            b.hasCapture = true;
            b.capturedPiece = oppPawn;
            b.capturedSquare = e0;
        }
        if ((side == WHITE && rankOf(from) == 1 && rankOf(to) == 3) ||
            (side == BLACK && rankOf(from) == 6 && rankOf(to) == 4)) {
            enPassant = to;
            key ^= enPassantKeys[fileOf(to)];
        }
    }

    ++moveCounter;
    if (halfMoveClock == 0 && (b.hasCapture || !pawnsRegressed)) irreversibleAt = moveCounter;
    historyAt(moveCounter) = key;
    key ^= sideKey;
    sideToMove = opp;
}

void Board::undoMove(const MoveBackup& b) {
    const Square from = b.from, to = b.to;
    liftPiece(squares[to], to);
    putPiece(b.movedPiece, from);
    halfMoveClock = b.halfMoveClock;
    irreversibleAt = b.irreversibleAt;
    if (b.hasCapture) putPiece(b.capturedPiece, b.capturedSquare);
    if (b.castledWhiteKingSide) {
        liftPiece(WHITE_ROOK, F1);
        putPiece(WHITE_ROOK, H1);
        castled[WHITE] = false;
    } else if (b.castledWhiteQueenSide) {
        liftPiece(WHITE_ROOK, D1);
        putPiece(WHITE_ROOK, A1);
        castled[WHITE] = false;
    } else if (b.castledBlackKingSide) {
        liftPiece(BLACK_ROOK, F8);
        putPiece(BLACK_ROOK, H8);
        castled[BLACK] = false;
    } else if (b.castledBlackQueenSide) {
        liftPiece(BLACK_ROOK, D8);
        putPiece(BLACK_ROOK, A8);
        castled[BLACK] = false;
    }
    castleRights[WHITE] = b.castleRights[WHITE];
    castleRights[BLACK] = b.castleRights[BLACK];
    enPassant = b.enPassant;
    --moveCounter;
    sideToMove ^= 1;
    key = b.key;
}

void Board::doNullMove(MoveBackup& b) {
    b.key = key;
    b.enPassant = enPassant;
    b.castleRights[WHITE] = castleRights[WHITE];
    b.castleRights[BLACK] = castleRights[BLACK];
    b.castledWhiteKingSide = b.castledWhiteQueenSide = false;
    b.castledBlackKingSide = b.castledBlackQueenSide = false;
    if (enPassant != NO_SQUARE) {
        key ^= enPassantKeys[fileOf(enPassant)];
        enPassant = NO_SQUARE;
    }
    ++moveCounter;
    historyAt(moveCounter) = key;
    key ^= sideKey;
    sideToMove ^= 1;
}

void Board::undoNullMove(const MoveBackup& b) {
    sideToMove ^= 1;
    castleRights[WHITE] = b.castleRights[WHITE];
    castleRights[BLACK] = b.castleRights[BLACK];
    enPassant = b.enPassant;
    --moveCounter;
    key = b.key;
}

void Board::loadMoves(const std::string& moves) {
    setStartPosition();
    playMoves(moves);
}

void Board::playMoves(const std::string& moves) {
    std::string text = moves + " ";
    StringUtil::normalizeSpaces(text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string token = text.substr(start, end - start);
        start = end + 1;
        if (token.empty() && start >= text.size()) break;  // the appended space
        // A token that is not a move of the side to move ends the list.
        if (token.size() < 4) return;
        int ff = token[0] - 'a', fr = token[1] - '1', tf = token[2] - 'a', tr = token[3] - '1';
        if (ff < 0 || ff > 7 || fr < 0 || fr > 7 || tf < 0 || tf > 7 || tr < 0 || tr > 7) return;
        Square from = ff + 8 * fr, to = tf + 8 * tr;
        // A piece "moving" to its own square (e1e1) is no move either: made, it would
        // take the piece's key out twice and leave the key wrong.
        if (from == to || squares[from] == NO_PIECE || pieceColor[squares[from]] != sideToMove) return;
        Piece promotion = NO_PIECE;
        if (token.size() > 4) {
            switch (token[4]) {
                case 'q': promotion = pieceByColorAndType[sideToMove][QUEEN]; break;
                case 'r': promotion = pieceByColorAndType[sideToMove][ROOK]; break;
                case 'n': promotion = pieceByColorAndType[sideToMove][KNIGHT]; break;
                case 'b': promotion = pieceByColorAndType[sideToMove][BISHOP]; break;
                default: break;
            }
        }
        const bool pawnMove = pieceTypeOf[squares[from]] == PAWN;
        const bool forward = sideToMove == WHITE ? rankOf(to) > rankOf(from) : rankOf(to) < rankOf(from);
        MoveBackup backup;
        doMove(Move(from, to, promotion, NO_MOVE_TYPE), backup);
        // A pawn sent backwards or sideways by a text move can bring an earlier
        // position back: the repetition test must then look at the whole game.
        if (pawnMove && !forward) {
            pawnsRegressed = true;
            irreversibleAt = INT_MIN / 2;
        }
    }
}
