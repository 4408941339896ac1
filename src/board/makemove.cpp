// Making and taking back captures, promotions, castling and null moves (the common
// quiet move is inline in makemove.h).
#include <array>
#include <cstddef>
#include <cstring>

#include "board/board.h"
#include "board/zobrist.h"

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

static_assert(NO_PIECE == 12);

}  // namespace

// The castling part of doGeneralMove(), once the moving piece stands on its target: the
// rook's move when the king castles, and the rights that the move takes away. Returns
// the change of the key.
uint64_t Board::updateCastling(Piece p, Piece c, Square from, Square to, MoveBackup& b) {
    const Color side = sideToMove, opp = side ^ 1;
    const int oldRights = castleRights[WHITE] * 4 + castleRights[BLACK];
    uint64_t delta = 0;

    if (!castled[side] && castleRights[side] != NO_CASTLE) {
        // The rook moves only when it stands in its corner and its target is empty:
        // rights read from a FEN, or text moves, can name a castling whose rook is
        // missing, and moving it then would leave the board inconsistent. Such a king
        // move is an ordinary king move.
        auto moveRook = [&](Piece rook, Square rf, Square rt) {
            if (squares[rf] != rook || squares[rt] != NO_PIECE) return false;
            liftPiece(rook, rf);
            putPiece(rook, rt);
            delta ^= pieceSquareKeys[rook][rf] ^ pieceSquareKeys[rook][rt];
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

    const int newRights = castleRights[WHITE] * 4 + castleRights[BLACK];
    if (newRights != oldRights) delta ^= castleKeys[oldRights] ^ castleKeys[newRights];
    return delta;
}


// Any move, by the complete algorithm: doMove() sends every capture and promotion, en
// passant, and king or rook moves while rights remain here, doCapture() every move
// but the plain capture. The moving piece is lifted, the captured one (if any) lifted
// and the moving or promoted piece put, each by flipping its bits: on a consistent
// board the same bits as clearing and setting them one after the other, also for a
// text move onto one's own piece. The key changes by the castling pair only when the rights change, and by the
// en-passant files only when there are any (an unchanged part would cancel).
void Board::doGeneralMove(const Move& m, MoveBackup& b) {
    const size_t from = uint8_t(m.from), to = uint8_t(m.to);
    const size_t promotion = uint8_t(m.promotion);
    const size_t p = squares[from];
    const size_t c = squares[to];
    const bool captures = c != NO_PIECE;
    const size_t placed = promotion == NO_PIECE ? p : promotion;

    saveState(b);
    b.castledWhiteKingSide = b.castledWhiteQueenSide = false;
    b.castledBlackKingSide = b.castledBlackQueenSide = false;
    b.hasCapture = captures;
    b.hasPromotion = promotion != NO_PIECE;
    b.capturedPiece = uint8_t(c);
    b.capturedSquare = captures ? uint8_t(to) : uint8_t(NO_SQUARE);
    b.from = uint8_t(from);
    b.to = uint8_t(to);
    b.movedPiece = uint8_t(p);

    const Bitboard fromBit = squareBit[from], toBit = squareBit[to];
    uint64_t k = key ^ pieceSquareKeys[p][from] ^ pieceSquareKeys[placed][to];
    pieces[p] ^= fromBit;
    colorPieces[pieceColor[p]] ^= fromBit;
    if (captures) {
        k ^= pieceSquareKeys[c][to];
        pieces[c] ^= toBit;
        colorPieces[pieceColor[c]] ^= toBit;
    }
    pieces[placed] ^= toBit;
    colorPieces[pieceColor[placed]] ^= toBit;
    squares[from] = NO_PIECE;
    squares[to] = uint8_t(placed);
    // NO_PIECE's row is zero, so a move that captures nothing subtracts nothing.
    fixedPieceSum += int(fixedPieceBalance[placed][to] - fixedPieceBalance[p][from] - fixedPieceBalance[c][to]);

    if ((castleRights[WHITE] | castleRights[BLACK]) &&
        (((board_detail::CASTLING_PIECES >> p) | (board_detail::CASTLING_PIECES >> c)) & 1))
        k ^= updateCastling(Piece(p), Piece(c), Square(from), Square(to), b);

    const Color side = sideToMove;
    const Square e0 = enPassant;
    enPassant = NO_SQUARE;
    if (e0 != NO_SQUARE) k ^= enPassantKeys[fileOf(e0)];
    bool irreversible = captures;
    if (p == size_t(pieceByColorAndType[side][PAWN])) {
        irreversible = true;
        // En passant: a pawn moving diagonally to an empty square takes the pawn that
        // has just made a double step, when that pawn really stands there.
        const Piece oppPawn = pieceByColorAndType[side ^ 1][PAWN];
        if (e0 != NO_SQUARE && ((from ^ to) & 7) && !captures && squares[e0] == oppPawn) {
            liftPiece(oppPawn, e0);
            k ^= pieceSquareKeys[oppPawn][e0];
            b.hasCapture = true;
            b.capturedPiece = uint8_t(oppPawn);
            b.capturedSquare = uint8_t(e0);
        }
        if (side == WHITE ? rankOf(int(from)) == 1 && rankOf(int(to)) == 3
                          : rankOf(int(from)) == 6 && rankOf(int(to)) == 4) {
            enPassant = Square(to);
            k ^= enPassantKeys[fileOf(int(to))];
        }
    }

    halfMoveClock = irreversible ? 0 : halfMoveClock + 1;
    const int counter = ++moveCounter;
    if (irreversible) irreversibleAt = counter;
    historyAt(counter) = k;
    key = k ^ sideKey;
    sideToMove = side ^ 1;
    assertConsistent();
}


// Takes back any move: a castling by lifting and putting back the king and the rook,
// every other move by undoNonCastling().
void Board::undoGeneralMove(const MoveBackup& b) {
    if (!b.castled()) return undoNonCastling(b);
    const size_t from = b.from, to = b.to, p = b.movedPiece;
    liftPiece(squares[to], Square(to));
    putPiece(Piece(p), Square(from));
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
    restoreState(b);
    sideToMove ^= 1;
    assertConsistent();
}

void Board::doNullMove(MoveBackup& b) {
    b.saved.key = key;
    b.saved.enPassant = enPassant;
    b.saved.castleRights[WHITE] = castleRights[WHITE];
    b.saved.castleRights[BLACK] = castleRights[BLACK];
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
    assertConsistent();
}

void Board::undoNullMove(const MoveBackup& b) {
    sideToMove ^= 1;
    castleRights[WHITE] = b.saved.castleRights[WHITE];
    castleRights[BLACK] = b.saved.castleRights[BLACK];
    enPassant = b.saved.enPassant;
    --moveCounter;
    key = b.saved.key;
    assertConsistent();
}
