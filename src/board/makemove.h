// The moves made and taken back inline: the quiet move that touches no castling right,
// which is most of every search and of the "test" loop, and the plain capture, which is
// most of the quiescence search. Inline they cost no call, and where a move is taken
// back at once the compiler drops the stores that the undo overwrites. Each kind of
// move has one path:
//   doMove(), undoMove()        the quiet move; any other to the general path
//   doCapture(), undoCapture()  the plain capture and every other move but a castling
//                               (undoNonCastling()); any other to the general path
//   doGeneralMove(),            any move at all (makemove.cpp, out of line): promotions,
//   undoGeneralMove()           en passant, castling, moves that may change castling
//                               rights, and the captures that doMove() hands on
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/zobrist.h"

namespace board_detail {

// Where a pawn of each colour lands with a double step from a square of its second
// rank; 64 (no square) from every other square.
inline constexpr auto doubleStepTarget = [] {
    std::array<std::array<uint8_t, 64>, 2> t{};
    for (int s = 0; s < 64; ++s) {
        t[WHITE][s] = rankOf(s) == 1 ? uint8_t(s + 16) : uint8_t(NO_SQUARE);
        t[BLACK][s] = rankOf(s) == 6 ? uint8_t(s - 16) : uint8_t(NO_SQUARE);
    }
    return t;
}();

// Bit p is set for the pieces whose move or capture can change castling rights.
inline constexpr unsigned CASTLING_PIECES = 1u << WHITE_ROOK | 1u << WHITE_KING | 1u << BLACK_ROOK | 1u << BLACK_KING;

}  // namespace board_detail

inline void Board::closeMove(uint64_t k, size_t mover, bool irreversible) {
    const int counter = ++moveCounter;
    if (irreversible) irreversibleAt = counter;
    historyAt(counter) = k;
    key = k ^ sideKey;
    // From the mover's copy: the stores of the move may alias the side to move.
    sideToMove = Color(mover ^ 1);
    assertConsistent();
}

// The common move: no capture, no promotion, no en passant, and no castling right that
// could change (no rights left, or neither a king nor a rook moves). The state block is
// saved before anything changes; the piece is lifted and put with one flip of each
// bitboard: the board is consistent (the FEN reader builds it so and every move keeps
// it so), so the piece's bit is set on `from` and clear on `to`, and the flip gives
// the same bits as clearing and setting them. The key changes only by the piece's two
// keys and the en-passant files. Each value is read where it is used, which keeps few
// of them alive at once.
inline void Board::doMove(const Move& m, MoveBackup& b) {
    // Unsigned locals index the arrays without sign extension.
    const size_t from = uint8_t(m.from), to = uint8_t(m.to);
    const size_t p = squares[from];
    const bool pawn = pieceTypeOf[p] == PAWN;  // the moving piece is one of the side to move's
    // The target is empty and no promotion is asked for exactly when both are NO_PIECE
    // (12 = 0b1100): any value below 12 clears one of its two bits in the AND.
    if ((squares[to] & uint8_t(m.promotion)) != NO_PIECE) return doGeneralMove(m, b);
    // A pawn changing file onto an empty square is an en-passant capture; a king or rook
    // move while rights remain may change them or castle.
    if (pawn ? ((from ^ to) & 7) != 0
             : (board_detail::CASTLING_PIECES >> p) & 1 && (castleRights[WHITE] | castleRights[BLACK]) != NO_CASTLE)
        return doGeneralMove(m, b);

    openBackup(b, from, to, p, NO_PIECE, NO_SQUARE, false);

    const size_t side = size_t(sideToMove);
    flipStep(pieces[p], colorPieces[side], from, to);
    squares[from] = NO_PIECE;
    squares[to] = uint8_t(p);

    const uint64_t* pieceKeys = pieceSquareKeys[p];
    uint64_t k = key ^ pieceKeys[from] ^ pieceKeys[to];
    if (enPassant != NO_SQUARE) {
        k ^= enPassantKeys[fileOf(enPassant)];
        enPassant = NO_SQUARE;
    }
    if (pawn) {
        if (to == board_detail::doubleStepTarget[side][from]) {
            enPassant = Square(to);
            k ^= enPassantKeys[fileOf(int(to))];
        }
        halfMoveClock = 0;
    } else {
        ++halfMoveClock;
        // A pawn's values are the same on every square (zero, or one in its colour's
        // count without a bit-count instruction), so only the other pieces change the
        // sum (as do the knights and kings, whose values are alike: no further test).
        fixedPieceSum += int(fixedPieceBalance[p][to] - fixedPieceBalance[p][from]);
    }
    closeMove(k, side, pawn);
}

inline uint64_t Board::keyAfter(const Move& m) const {
    const size_t from = uint8_t(m.from), to = uint8_t(m.to);
    const size_t p = squares[from], victim = squares[to];
    uint64_t k = key ^ sideKey ^ pieceSquareKeys[p][from] ^ pieceSquareKeys[p][to];
    if (victim != NO_PIECE) k ^= pieceSquareKeys[victim][to];
    if (enPassant != NO_SQUARE) k ^= enPassantKeys[fileOf(enPassant)];
    if (to == board_detail::doubleStepTarget[size_t(sideToMove)][from] && pieceTypeOf[p] == PAWN)
        k ^= enPassantKeys[fileOf(int(to))];
    return k;
}

// A quiet move's piece goes back with one update of each bitboard (the board is as
// doMove() left it: the piece on `to`, `from` empty); the key and the state come back
// as one block.
inline void Board::undoMove(const MoveBackup& b) {
    if (b.anyFlag()) return undoGeneralMove(b);
    const size_t from = b.from, to = b.to, p = b.movedPiece;
    const unsigned mover = unsigned(sideToMove) ^ 1;
    flipStep(pieces[p], colorPieces[mover], from, to);
    squares[to] = NO_PIECE;
    squares[from] = uint8_t(p);
    restoreState(b);
    sideToMove = Color(mover);
    assertConsistent();
}

// A plain capture: it promotes nothing, touches no castling right and is no pawn's
// double step (a text move may take on the square two ranks ahead). The captured piece
// goes, the mover takes its square, and the move is irreversible. Every other move,
// a promotion or en passant included, takes the complete algorithm in doGeneralMove().
inline void Board::doCapture(const Move& m, MoveBackup& b) {
    const size_t from = uint8_t(m.from), to = uint8_t(m.to);
    const size_t p = squares[from], c = squares[to];
    if (c == NO_PIECE || uint8_t(m.promotion) != NO_PIECE ||
        ((castleRights[WHITE] | castleRights[BLACK]) &&
         (((board_detail::CASTLING_PIECES >> p) | (board_detail::CASTLING_PIECES >> c)) & 1)) ||
        (pieceTypeOf[p] == PAWN &&
         (rankOf(int(to)) - rankOf(int(from)) == 2 || rankOf(int(from)) - rankOf(int(to)) == 2)))
        return doGeneralMove(m, b);

    openBackup(b, from, to, p, c, to, false);

    const size_t side = size_t(sideToMove);
    flipSquare(pieces[c], to);
    flipSquare(colorPieces[pieceColor[c]], to);
    flipStep(pieces[p], colorPieces[side], from, to);
    squares[from] = NO_PIECE;
    squares[to] = uint8_t(p);
    fixedPieceSum += int(fixedPieceBalance[p][to] - fixedPieceBalance[p][from] - fixedPieceBalance[c][to]);

    uint64_t k = key ^ pieceSquareKeys[p][from] ^ pieceSquareKeys[p][to] ^ pieceSquareKeys[c][to];
    if (enPassant != NO_SQUARE) {
        k ^= enPassantKeys[fileOf(enPassant)];
        enPassant = NO_SQUARE;
    }
    halfMoveClock = 0;
    closeMove(k, side, true);
}

// Every move but a castling goes back by flipping bits (the board is as the make left
// it: the moved or promoted piece on `to`, `from` and the captured piece's square
// empty); the key, the state and the fixed-piece sum come back as one block.
inline void Board::undoNonCastling(const MoveBackup& b) {
    const size_t from = b.from, to = b.to, p = b.movedPiece;
    const unsigned mover = unsigned(sideToMove) ^ 1;
    const size_t placed = squares[to];
    flipSquare(pieces[placed], to);
    flipSquare(pieces[p], from);
    flipSquares(colorPieces[mover], from, to);
    squares[to] = NO_PIECE;
    squares[from] = uint8_t(p);
    if (b.hasCapture) {
        const size_t c = b.capturedPiece, cs = b.capturedSquare;
        flipSquare(pieces[c], cs);
        flipSquare(colorPieces[pieceColor[c]], cs);
        squares[cs] = uint8_t(c);
    }
    restoreState(b);
    sideToMove = Color(mover);
    assertConsistent();
}

// The quiescence search's undo: any move, as undoMove(), with the captures' path inline.
inline void Board::undoCapture(const MoveBackup& b) {
    if (b.castled()) return undoGeneralMove(b);
    undoNonCastling(b);
}
