// The position: pieces as bitboards and as a square array, side to move, castling
// rights, en-passant square, hashing key, move counters and the key history.
#pragma once

#include <cstdint>
#include <string>

#include "board/bits.h"
#include "board/tables.h"
#include "board/types.h"

class MoveIterator;

// Undo record of a move or a null move, owned by the caller.
struct MoveBackup {
    bool castledWhiteKingSide;
    bool castledWhiteQueenSide;
    bool castledBlackKingSide;
    bool castledBlackQueenSide;
    bool hasCapture;
    bool hasPromotion;
    uint64_t key;
    Piece capturedPiece;
    Square capturedSquare;
    int castleRights[2];
    Square enPassant;
    Piece movedPiece;
    Square from;
    Square to;
    int halfMoveClock;
    int irreversibleAt;

    bool castled() const {
        return castledWhiteKingSide | castledWhiteQueenSide | castledBlackKingSide | castledBlackQueenSide;
    }
};

class Board {
public:
    // The key history is a ring indexed by the move counter, so that no counter value
    // and no game length writes outside it.
    static constexpr int HISTORY_SIZE = 1024;

    uint64_t key;
    Bitboard pieces[13];
    int castleRights[2];
    bool castled[2];
    // The square of the pawn that has just made a double step (e4 after e2e4), not the
    // square it passed over as FEN writes it; NO_SQUARE when there is none.
    Square enPassant;
    Color sideToMove;
    uint8_t squares[64];
    Bitboard colorPieces[2];
    uint64_t keyHistory[HISTORY_SIZE];
    int moveCounter;
    int halfMoveClock;
    // Move counter of the last capture or pawn move (or of the FEN): no position before
    // it can occur again, so the repetition test need not look further back.
    int irreversibleAt;
    // Set once a text move has sent a pawn backwards or sideways: from then on only
    // captures bound the repetition test.
    bool pawnsRegressed;

    Board();  // the start position

    void setStartPosition();
    void setFen(const std::string& fen);
    uint64_t getKey() const { return key; }
    uint64_t computeKey() const;
    void print() const;

    // Key history access by move counter (any counter value is allowed).
    uint64_t& historyAt(int counter) { return keyHistory[counter & (HISTORY_SIZE - 1)]; }
    uint64_t historyAt(int counter) const { return keyHistory[counter & (HISTORY_SIZE - 1)]; }

    static Bitboard bishopAttacks(Square s, Bitboard occupancy);
    static Bitboard rookAttacks(Square s, Bitboard occupancy);
    // The same sets computed line by line, without the lookup tables (for checking them).
    static Bitboard lineBishopAttacks(Square s, Bitboard occupancy);
    static Bitboard lineRookAttacks(Square s, Bitboard occupancy);
    Bitboard queenAttacks(Square s) const {
        Bitboard o = occupancy();
        return bishopAttacks(s, o) | rookAttacks(s, o);
    }
    // Whether square s is attacked by colour `by` (pawn captures seen from a piece of
    // the other colour standing on s).
    bool attackedBy(Square s, Color by) const;
    // Whether the lowest-numbered piece of colour c and kind t is attacked; false
    // when c has no such piece.
    bool isAttacked(Color c, PieceType t) const;
    bool canCastle(Color c, int side) const;

    void generateCaptures(MoveIterator& it, Color c) const;
    void generateNonCaptures(MoveIterator& it, Color c) const;

    void doMove(const Move& m, MoveBackup& b);
    void undoMove(const MoveBackup& b);
    void doNullMove(MoveBackup& b);
    void undoNullMove(const MoveBackup& b);
    // The start position, then every move of the text played in turn.
    void loadMoves(const std::string& moves);
    // Plays moves given in coordinate notation on the current position; stops at the
    // first token that is not a move of the side to move's pieces.
    void playMoves(const std::string& moves);

    // The board's self-check and speed report (the "test" command).
    void perft();

    Bitboard occupancy() const { return colorPieces[WHITE] | colorPieces[BLACK]; }
    Bitboard piecesOf(Color c, PieceType t) const { return pieces[pieceByColorAndType[c][t]]; }

    // Recomputes occupancy, square array and key from scratch and compares them.
    bool isConsistent() const;

private:
    void clear();
    void putPiece(Piece p, Square s) {
        pieces[p] |= bit(s);
        colorPieces[pieceColor[p]] |= bit(s);
        squares[s] = uint8_t(p);
    }
    void liftPiece(Piece p, Square s) {
        pieces[p] &= ~bit(s);
        colorPieces[pieceColor[p]] &= ~bit(s);
        squares[s] = NO_PIECE;
    }
};

// Walks the legal move tree to `depth` and counts its leaves.
uint64_t perftCount(Board& board, int depth);
