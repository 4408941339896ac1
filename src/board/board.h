// The position: pieces as bitboards and as a square array, side to move, castling
// rights, en-passant square, hashing key, move counters, the key history and the sum
// of the bishops', rooks' and queens' values.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

#include "board/bits.h"
#include "board/capturewords.h"
#include "board/fixedpieces.h"
#include "board/magic.h"
#include "board/tables.h"
#include "board/types.h"

class GameRecord;
struct MoveBuffer;

#ifndef NDEBUG
namespace board_detail {
// Set while the "test" report runs its twenty million moves, which the check after
// every move would make take minutes; the report compares the keys at its end.
inline thread_local bool skipConsistencyChecks = false;
}  // namespace board_detail
#endif

// The part of the position that a move saves and restores in one copy: the board holds
// it as its leading part and a move's backup holds a copy. 16-byte aligned, so that
// its two 16-byte halves never straddle a cache line (a split access also defeats
// store-to-load forwarding).
struct alignas(16) BoardState {
    uint64_t key;
    // KING_SIDE | QUEEN_SIDE per colour; 16 bits each, so that the fixed-piece sum fits
    // into the block beside them.
    int16_t castleRights[2];
    // fixedPieceBalance summed over the pieces on the board: white's bishops, rooks and
    // queens minus black's. An int: 64 queens on a FEN's board overflow 16 bits. In the
    // block, so that a move saves and restores it with the rest. Without a bit-count
    // instruction it also counts each colour's pieces below the score (see
    // fixedPieceScore() and pieceCount()).
    int fixedPieceSum;
    // The square of the pawn that has just made a double step (e4 after e2e4), not the
    // square it passed over as FEN writes it; NO_SQUARE when there is none.
    Square enPassant;
    int halfMoveClock;
    // Move counter of the last capture or pawn move (or of the FEN): no position before
    // it can occur again, so the repetition test need not look further back.
    int irreversibleAt;
    int moveCounter;
};
static_assert(sizeof(BoardState) == 32, "two 16-byte halves");

// Undo record of a move or a null move, owned by the caller.
struct alignas(16) MoveBackup {
    // The board's state before the move.
    BoardState saved;
    // The six flags, then the captured piece and its square: one 8-byte word, which a
    // quiet move writes with one store and undoMove() tests with one load.
    bool castledWhiteKingSide;
    bool castledWhiteQueenSide;
    bool castledBlackKingSide;
    bool castledBlackQueenSide;
    bool hasCapture;
    bool hasPromotion;
    // For en passant the square of the pawn taken, not the move's target; NO_PIECE and
    // NO_SQUARE when the move captured nothing.
    uint8_t capturedPiece;
    uint8_t capturedSquare;
    // Bytes, to keep the record small: every square and piece value fits. From and to
    // stand in the order of Move, so that a move's two squares are copied together.
    uint8_t from;
    uint8_t to;
    uint8_t movedPiece;

    // The four castling flags, read together (they are contiguous bytes: the layout
    // assert below this struct).
    bool castled() const {
        uint32_t flags;
        std::memcpy(&flags, &castledWhiteKingSide, sizeof flags);
        return flags != 0;
    }
    // Whether any of the six flags is set: the move was no quiet move. The word's two
    // highest bytes (little-endian) are the captured piece and square, shifted out
    // (the layout assert below this struct).
    bool anyFlag() const {
        uint64_t word;
        std::memcpy(&word, &castledWhiteKingSide, sizeof word);
        return (word << 16) != 0;
    }
};

static_assert(offsetof(MoveBackup, castledBlackQueenSide) == offsetof(MoveBackup, castledWhiteKingSide) + 3 &&
              offsetof(MoveBackup, hasCapture) == offsetof(MoveBackup, castledWhiteKingSide) + 4 &&
              offsetof(MoveBackup, hasPromotion) == offsetof(MoveBackup, hasCapture) + 1 &&
              offsetof(MoveBackup, capturedSquare) == offsetof(MoveBackup, castledWhiteKingSide) + 7 &&
              std::endian::native == std::endian::little);

// How one colour castles on one side: where its king and rook stand and where they go.
// Standard chess has the king on e1 (e8) and the rooks on h1 and a1 (h8, a8); a Chess960
// FEN can put them anywhere on the first rank. The king always lands on g1 or c1 and
// the rook on f1 or d1 (g8, c8, f8, d8).
struct CastlingWay {
    // The squares from the king and from the rook to their targets, both ends included,
    // without the squares of the king and the rook themselves: they must be empty.
    Bitboard empty;
    // The king's square, the squares it crosses and its target: none may be attacked.
    Bitboard kingPath;
    // What making it changes: the bits of the king's and the rook's sets (the squares
    // they leave and reach; none where one stays), the key by the four piece keys, and
    // the fixed-piece sum.
    Bitboard kingFlip, rookFlip;
    uint64_t keyChange;
    int fixedChange;
    uint8_t king, rook, kingTo, rookTo;
    // The castling move's `to`: the king's target in standard chess (e1g1); the rook's
    // square in Chess960, where castling is written as the king taking its own rook
    // (a king on f1 stepping to g1 is another move).
    uint8_t moveTo;
};

// The state block (key, rights, counters) leads the board, as its base.
class Board : public BoardState {
public:
    // The key history is a ring indexed by the move counter, so that no counter value
    // and no game length writes outside it.
    static constexpr int HISTORY_SIZE = 1024;

    Color sideToMove;
    bool castled[2];
    Bitboard pieces[13];
    Bitboard colorPieces[2];
    uint8_t squares[64];
    // Chess960 rules: the FEN's castling field names the rooks (see setFen()), and
    // castling is the king's move onto its own rook. Set with a FEN, or right before
    // setStartPosition() or loadMoves(), which read under the board's present rules.
    bool chess960 = false;
    // By colour, king side first: how each castling right castles (castlingWay()). Fixed
    // by the FEN, as the files of the rooks that hold the rights are; only the right
    // bits change in play.
    CastlingWay castlingWays[2][2];
    uint64_t keyHistory[HISTORY_SIZE];

    Board();  // the start position

    // The start position, under the board's present rules.
    void setStartPosition();
    // Reads a FEN under the board's present rules. In Chess960 the castling field gives
    // each right by the file of its rook: a file letter (capital for white) to the
    // king's right is a king-side right, one to its left a queen-side right, K and Q
    // name the outermost rook on that side of the king; letters come in any order, and
    // one whose king or rook is not on that colour's first rank gives no right.
    void setFen(const std::string& fen);
    // The same, first switching the rules to Chess960 or back.
    void setFen(const std::string& fen, bool chess960Rules);
    // Whether the FEN's castling field holds a file letter: a Chess960 position written
    // in Shredder-FEN, or in X-FEN with an inner rook.
    static bool castlingFieldNamesFiles(const std::string& fen);
    // KING_SIDE or QUEEN_SIDE of colour c.
    const CastlingWay& castlingWay(Color c, int side) const { return castlingWays[c][side >> 1]; }
    uint64_t getKey() const { return key; }
    uint64_t computeKey() const;
    // The diagram of the position, 18 lines.
    void print(std::ostream& out) const;

    // Key history access by move counter (any counter value is allowed).
    uint64_t& historyAt(int counter) { return keyHistory[counter & (HISTORY_SIZE - 1)]; }
    uint64_t historyAt(int counter) const { return keyHistory[counter & (HISTORY_SIZE - 1)]; }

    static Bitboard bishopAttacks(Square s, Bitboard occupancy);
    static Bitboard rookAttacks(Square s, Bitboard occupancy);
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

    // Both append to the buffer (board/movebuffer.h).
    void generateCaptures(MoveBuffer& moves, Color c) const { generateCaptures(moves, c, generatorCaptureWords); }
    // The same captures, each record typed and scored by `words`.
    void generateCaptures(MoveBuffer& moves, Color c, const CaptureWords& words) const;
    void generateNonCaptures(MoveBuffer& moves, Color c) const;
    // The same moves, each record scored by `scores` as it is written.
    void generateNonCaptures(MoveBuffer& moves, Color c, const QuietScores& scores) const;

    // Make and undo of any move (the paths of each kind are listed in makemove.h).
    void doMove(const Move& m, MoveBackup& b);
    void undoMove(const MoveBackup& b);
    // The same for the moves of the quiescence search (captures and promotions): the
    // plain capture made inline and every move but a castling taken back inline, and
    // correct for any move, as doMove() and undoMove() are. Always inline: the quiescence search calls them at every
    // capture, and the compiler's own limits otherwise leave the undo out of line there.
    [[gnu::always_inline]] void doCapture(const Move& m, MoveBackup& b);
    [[gnu::always_inline]] void undoCapture(const MoveBackup& b);
    void doNullMove(MoveBackup& b);
    void undoNullMove(const MoveBackup& b);
    // The key after m, for asking for a child's table slot before the move is made:
    // right for every move but en passant, promotions and moves that change a castling
    // right (for those a wrong slot is asked for, which only wastes the request).
    uint64_t keyAfter(const Move& m) const;
    // The start position, then every move of the text played in turn (see playMoves).
    std::string loadMoves(const std::string& moves, GameRecord* record = nullptr);
    // Plays moves given in coordinate notation on the current position, each only when
    // it is legal; the first token that is not ends the list and is returned (empty
    // when every move was played). Each position reached is added to `record`.
    std::string playMoves(const std::string& moves, GameRecord* record = nullptr);
    // Reads "e2e4" or "e7e8q" (the promotion letter in either case, for the side to
    // move); false when the text names no squares. Legality is not checked. Under
    // Chess960 rules castling is the king taking its own rook (e1h1), and a king on e1
    // (e8) whose right's rook stands on h1 or a1 (h8, a8) may castle as e1g1 or e1c1.
    bool parseMove(const std::string& token, Move& m) const;
    // The generated move with m's from, to and promotion, when it is legal here (it
    // leaves the mover's king unattacked); the board is left as it was.
    bool findLegalMove(const Move& m, Move& found);

    // The "test" command's report on this position: one million rounds of generating
    // every pseudo-legal move and making and taking back each, then the side, the
    // incremental and the recomputed key, the time, the count and the speed. Not a
    // tree walk (that is perftCount()). Written to `out` line by line: the diagram
    // before the rounds, the rest after them.
    void printTestReport(std::ostream& out);

    Bitboard occupancy() const { return colorPieces[WHITE] | colorPieces[BLACK]; }
    // The score part of fixedPieceSum.
    int fixedPieceScore() const { return countedValue(fixedPieceSum); }
    // The number of pieces of c, kings and pawns included; without a bit-count
    // instruction read from fixedPieceSum.
    int pieceCount(Color c) const { return countedSquares(colorPieces[c], fixedPieceSum, c); }
    // The number of pieces of both colours.
    int pieceCount() const { return countedSquares(occupancy(), fixedPieceSum); }
    // fixedPieceSum from scratch, from the piece sets.
    int computeFixedPieceSum() const;
    Bitboard piecesOf(Color c, PieceType t) const { return pieces[pieceByColorAndType[c][t]]; }

    // Recomputes occupancy, square array, key and fixed-piece sum from scratch and
    // compares them.
    // Asserted after every make and unmake, null moves included, in builds without
    // NDEBUG (debug, sanitizer and fuzz builds); release builds do not call it.
    bool isConsistent() const;

private:
    void clear();
    // attackedBy() with the sliders seen through `occupancy` (attacks.cpp).
    [[gnu::always_inline]] bool attackedThrough(Square s, Color by, Bitboard occupancy) const;
    // isConsistent() after every make and unmake in builds without NDEBUG; nothing in
    // release builds.
    void assertConsistent() const { assert(board_detail::skipConsistencyChecks || isConsistent()); }
    // The state block, saved into a backup and restored from it as one copy.
    void saveState(MoveBackup& b) const { b.saved = *this; }
    void restoreState(const MoveBackup& b) { static_cast<BoardState&>(*this) = b.saved; }
    // The prologue of every make path but castling's: the state block saved and the
    // backup's record of the move (no castling; `captured` taken on `capturedSquare`,
    // NO_PIECE and NO_SQUARE when nothing is), before anything changes.
    [[gnu::always_inline]] void openBackup(MoveBackup& b, size_t from, size_t to, size_t moved, size_t captured,
                                           size_t capturedSquare, bool promotes) const {
        saveState(b);
        b.castledWhiteKingSide = b.castledWhiteQueenSide = false;
        b.castledBlackKingSide = b.castledBlackQueenSide = false;
        b.hasCapture = captured != NO_PIECE;
        b.hasPromotion = promotes;
        b.capturedPiece = uint8_t(captured);
        b.capturedSquare = uint8_t(capturedSquare);
        b.from = uint8_t(from);
        b.to = uint8_t(to);
        b.movedPiece = uint8_t(moved);
    }
    // The epilogue of every make path, `mover` the side that moved: the move counter
    // goes on (the move's number becomes the last irreversible one when
    // `irreversible`), the key history takes the key k of the new position without the
    // side key, and the other side moves.
    [[gnu::always_inline]] void closeMove(uint64_t k, size_t mover, bool irreversible);
    // The general paths, out of line so that the quiet move and the plain capture
    // inline stay lean: correct for any move, they take promotions, en passant,
    // castling, every move or capture that may change castling rights, and the
    // captures of doMove(). undoNonCastling() takes back every move but a castling by
    // flipping bits, inline in undoCapture() and in undoGeneralMove().
    [[gnu::noinline]] void doGeneralMove(const Move& m, MoveBackup& b);
    [[gnu::noinline]] void undoGeneralMove(const MoveBackup& b);
    [[gnu::always_inline]] void undoNonCastling(const MoveBackup& b);
    uint64_t updateCastling(Piece moved, Piece captured, Square from, Square to);
    // The side on which the side to move's king castles with the move from `from` to
    // `to`; NO_CASTLE when the move is no castling.
    int castlingSide(Square from, Square to) const;
    // The rights of colour c that a rook on s holds.
    int rightsOfRookOn(Color c, Square s) const {
        return (s == castlingWays[c][0].rook ? KING_SIDE : NO_CASTLE) |
               (s == castlingWays[c][1].rook ? QUEEN_SIDE : NO_CASTLE);
    }
    // Castling on that side, made and taken back: the king and the rook are lifted, then
    // both put on their targets. Out of line, so that the general paths that hand
    // castling to them keep their registers for the other moves.
    [[gnu::noinline]] void doCastling(int side, MoveBackup& b);
    [[gnu::noinline]] void undoCastling(const MoveBackup& b);
    // The rights and the ways of colour c from a Chess960 castling field.
    void readChess960Rights(Color c, const std::string& field);
    // The ways of a king on e1 (e8) with its rooks on a1 and h1 (a8, h8): standard
    // chess, and where a Chess960 castling field has given no right.
    void setCornerCastlingWays(Color c, bool kingTakesRook);
    // The king's and the rook's bits of a castling, flipped there and back alike.
    void flipCastlingPieces(Color c, const CastlingWay& way) {
        pieces[pieceByColorAndType[c][KING]] ^= way.kingFlip;
        pieces[pieceByColorAndType[c][ROOK]] ^= way.rookFlip;
        colorPieces[c] ^= way.kingFlip ^ way.rookFlip;
    }
    void putPiece(Piece p, Square s) {
        pieces[p] |= bit(s);
        colorPieces[pieceColor[p]] |= bit(s);
        squares[s] = uint8_t(p);
        fixedPieceSum += fixedPieceBalance[p][s];
    }
    void liftPiece(Piece p, Square s) {
        pieces[p] &= ~bit(s);
        colorPieces[pieceColor[p]] &= ~bit(s);
        squares[s] = NO_PIECE;
        fixedPieceSum -= fixedPieceBalance[p][s];
    }
};

// Walks the legal move tree to `depth` and counts its leaves.
uint64_t perftCount(Board& board, int depth);

inline Bitboard Board::bishopAttacks(Square s, Bitboard occupancy) { return bishopMagics[s].lookup(occupancy); }

inline Bitboard Board::rookAttacks(Square s, Bitboard occupancy) { return rookMagics[s].lookup(occupancy); }

// The inline quiet-move paths of doMove() and undoMove().
#include "board/makemove.h"  // IWYU pragma: export
