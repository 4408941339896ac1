// The static evaluation: material, square tables, castling status, pawn structure,
// bishop pair and sliding-piece activity, scored for the side to move.
#pragma once

#include "board/board.h"
#include "eval/pawns.h"
#include "eval/tables.h"

// Scores a position in centipawns from the side to move's point of view. The game
// phase of the last evaluated position is kept and used by pieceValue(), so the
// move ordering values pieces by the phase of the position evaluated most recently.
// Knows nothing of mate, stalemate, repetition or the fifty-move rule.
class Evaluator {
public:
    int gamePhase = OPENING;

    Evaluator() = default;
    virtual ~Evaluator() = default;

    int getGamePhase() const { return gamePhase; }
    void setGamePhase(int phase) { gamePhase = phase; }

    // ENDGAME from move counter 25 on with at most 14 pieces; OPENING up to move
    // counter 16 with more than 27 pieces; MIDDLEGAME otherwise. Not stored.
    static int computeGamePhase(const Board& board);

    // The blended material of a piece with the stored phase and the board's move
    // counter; 0 for NO_PIECE.
    int pieceValue(const Board& board, Piece piece) const {
        return blendRowFor(gamePhase, board.moveCounter).material[piece];
    }

    // Stores the board's phase, then returns the sum of all terms of the side to move
    // minus the same sum of the other side.
    int evaluate(const Board& board);

    // Stores the board's phase like evaluate() and returns its score when that lies
    // strictly between alpha and beta. Otherwise it may return any value on the same
    // side of the window: at least beta when the score is at least beta, else at most
    // alpha when the score is at most alpha. A search that only compares the score with
    // its window therefore takes the same decisions as with evaluate().
    int evaluateWithin(const Board& board, int alpha, int beta);

    // Sliding-piece term of colour c: squares attacked by its bishops (their union),
    // rooks and queens (each counted), plus one per enemy piece attacked and ten per
    // attacked square next to the enemy king. Does not depend on the phase.
    int evalMobility(const Board& board, Color c) const;

    // The other terms of one colour, with the stored phase. evaluate() computes the
    // same values inline; these exist for tests and diagnostics.
    int material(const Board& board, Color c) const;
    int squareTableSum(const Board& board, Color c) const;
    int castlingStatus(const Board& board, Color c) const;
    static int pawnStructure(const Board& board, Color c);
    static int bishopPair(const Board& board, Color c);

    // An upper bound of evalMobility() from the numbers of pieces.
    static int mobilityCeiling(const Board& board, Color c);

private:
    // Stores the board's phase and returns the score without the sliding-piece terms,
    // white's minus black's.
    int whiteScore(const Board& board);
    // evaluateWithin() with US to move.
    template <Color US>
    int boundedScore(const Board& board, int alpha, int beta);
    // The pawn terms of the blend row r, white's minus black's.
    int pawnTerms(const Board& board, int r);

    // New with every evaluator, so with every search; 96 KB, no allocation.
    PawnTable pawnTable;
};
