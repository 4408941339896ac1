// Making and taking back captures, promotions, castling and null moves (the common
// quiet move is inline in makemove.h).
#include <array>
#include <cstddef>
#include <cstring>

#include "board/board.h"
#include "board/zobrist.h"

static_assert(NO_PIECE == 12);

// The rights that the move takes away, once the moving piece stands on its target: all
// of the mover's when its king moves, a rook's own right when it leaves its square or is
// captured there. Returns the change of the key.
uint64_t Board::updateCastling(Piece p, Piece c, Square from, Square to) {
    const Color side = sideToMove, opp = side ^ 1;
    const int oldRights = castleRights[WHITE] * 4 + castleRights[BLACK];

    if (!castled[side] && castleRights[side] != NO_CASTLE) {
        if (p == pieceByColorAndType[side][KING])
            castleRights[side] = NO_CASTLE;
        else if (p == pieceByColorAndType[side][ROOK])
            castleRights[side] = int16_t(castleRights[side] & ~rightsOfRookOn(side, from));
    }

    if (!castled[opp] && castleRights[opp] != NO_CASTLE && c == pieceByColorAndType[opp][ROOK])
        castleRights[opp] = int16_t(castleRights[opp] & ~rightsOfRookOn(opp, to));

    const int newRights = castleRights[WHITE] * 4 + castleRights[BLACK];
    return newRights != oldRights ? castleKeys[oldRights] ^ castleKeys[newRights] : 0;
}

// A king's move castles when its colour holds the right on that side and the king leaves
// that right's square for the castling's target; the rook must stand on its square and
// the squares either goes over must be empty, so that a move that no generator gave
// cannot leave the board inconsistent (it is then an ordinary king move).
int Board::castlingSide(Square from, Square to) const {
    const Color c = sideToMove;
    for (const int side : {KING_SIDE, QUEEN_SIDE}) {
        const CastlingWay& way = castlingWay(c, side);
        if ((castleRights[c] & side) && from == way.king && to == way.moveTo &&
            squares[way.rook] == pieceByColorAndType[c][ROOK] && !(way.empty & occupancy()))
            return side;
    }
    return NO_CASTLE;
}

// One path for every castling, standard or Chess960: the king and the rook are lifted,
// then put on their targets (the king may stay where it is, or take the rook's square).
// Both move by flipping the bits of their way, which the FEN reader computed with the
// key and fixed-piece changes. No piece is taken and the half-move clock goes on.
void Board::doCastling(int side, MoveBackup& b) {
    const Color c = sideToMove;
    const CastlingWay& way = castlingWay(c, side);
    const Piece king = pieceByColorAndType[c][KING], rook = pieceByColorAndType[c][ROOK];

    saveState(b);
    // The flag of this castling (white's king side first), no capture, no promotion,
    // nothing captured: the backup's flag word as one store (the layout assert after
    // MoveBackup in board.h).
    const uint64_t flags =
        uint64_t(1) << (8 * (2 * c + (side >> 1))) | uint64_t(NO_PIECE) << 48 | uint64_t(NO_SQUARE) << 56;
    std::memcpy(&b.castledWhiteKingSide, &flags, sizeof flags);
    b.from = way.king;
    b.to = way.moveTo;
    b.movedPiece = uint8_t(king);

    flipCastlingPieces(c, way);
    squares[way.king] = squares[way.rook] = NO_PIECE;
    squares[way.kingTo] = uint8_t(king);
    squares[way.rookTo] = uint8_t(rook);
    fixedPieceSum += way.fixedChange;

    uint64_t k = key ^ way.keyChange ^ castleKeys[castleRights[WHITE] * 4 + castleRights[BLACK]];
    castleRights[c] = NO_CASTLE;
    k ^= castleKeys[castleRights[WHITE] * 4 + castleRights[BLACK]];
    castled[c] = true;
    if (enPassant != NO_SQUARE) {
        k ^= enPassantKeys[fileOf(enPassant)];
        enPassant = NO_SQUARE;
    }
    ++halfMoveClock;
    closeMove(k, size_t(c), false);
}

// The same flips take the king and the rook back; the key, the rights and the counters
// come back with the state block.
void Board::undoCastling(const MoveBackup& b) {
    const Color c = sideToMove ^ 1;
    const CastlingWay& way = castlingWay(c, b.castledWhiteKingSide || b.castledBlackKingSide ? KING_SIDE : QUEEN_SIDE);
    const Piece king = pieceByColorAndType[c][KING], rook = pieceByColorAndType[c][ROOK];
    flipCastlingPieces(c, way);
    squares[way.kingTo] = squares[way.rookTo] = NO_PIECE;
    squares[way.king] = uint8_t(king);
    squares[way.rook] = uint8_t(rook);
    castled[c] = false;
    restoreState(b);
    sideToMove = c;
    assertConsistent();
}

// Any move, by the complete algorithm: doMove() sends every capture and promotion, en
// passant, and king or rook moves while rights remain here, doCapture() every move
// but the plain capture; a castling goes on to doCastling(). The moving piece is
// lifted, the captured one (if any) lifted and the moving or promoted piece put, each
// by flipping its bits: on a consistent board the same bits as clearing and setting
// them one after the other, also for a text move onto one's own piece. The key changes
// by the castling pair only when the rights change, and by the en-passant files only
// when there are any (an unchanged part would cancel).
void Board::doGeneralMove(const Move& m, MoveBackup& b) {
    const size_t from = uint8_t(m.from), to = uint8_t(m.to);
    const size_t promotion = uint8_t(m.promotion);
    const size_t p = squares[from];
    const size_t c = squares[to];
    const bool captures = c != NO_PIECE;
    const size_t placed = promotion == NO_PIECE ? p : promotion;
    const bool rightsAtStake = (castleRights[WHITE] | castleRights[BLACK]) &&
                               (((board_detail::CASTLING_PIECES >> p) | (board_detail::CASTLING_PIECES >> c)) & 1);
    if (rightsAtStake && p == size_t(pieceByColorAndType[sideToMove][KING]))
        if (const int side = castlingSide(Square(from), Square(to))) return doCastling(side, b);

    openBackup(b, from, to, p, c, captures ? to : NO_SQUARE, promotion != NO_PIECE);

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

    if (rightsAtStake) k ^= updateCastling(Piece(p), Piece(c), Square(from), Square(to));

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
    closeMove(k, size_t(side), irreversible);
}


// Takes back any move: a castling by undoCastling(), every other move by
// undoNonCastling().
void Board::undoGeneralMove(const MoveBackup& b) {
    if (b.castled()) return undoCastling(b);
    undoNonCastling(b);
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
