// Board helpers shared by every test program (unit, black-box, stress and fuzz): the key
// tables drawn once, square names and sets, all generated moves, legality as the search
// decides it, a walk over the legal move tree, and a field-by-field comparison of two
// boards. No test framework here, so that the fuzz targets can use it too.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/movebuffer.h"
#include "board/random.h"
#include "board/zobrist.h"

// Seeds the generator and draws the key tables once per program; call it before
// building any Board.
inline void ensureKeys() {
    static const bool drawn = [] {
        seedRandom();
        initZobristKeys();
        return true;
    }();
    (void)drawn;
}

// The square of a name such as "e4".
constexpr Square sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// The set of the named squares.
inline Bitboard squaresOf(const std::vector<const char*>& names) {
    Bitboard b = 0;
    for (const char* n : names) b |= bit(sq(n));
    return b;
}

// The position of a FEN, read under standard or Chess960 rules.
inline Board boardFromFen(const std::string& fen, bool chess960 = false) {
    ensureKeys();
    Board board;
    board.setFen(fen, chess960);
    return board;
}

// Captures then non-captures of the side to move, in one list (as the search and the
// "test" report generate them).
inline MoveBuffer generateAll(const Board& board) {
    MoveBuffer it;
    board.generateCaptures(it, board.sideToMove);
    board.generateNonCaptures(it, board.sideToMove);
    return it;
}

// The legal moves of the side to move in generation order, decided the way the search
// decides them: each pseudo-legal move is made, and kept when the mover's king is not
// attacked afterwards (a side without a king keeps every move).
inline std::vector<Move> legalMoves(const Board& position) {
    Board b = position;
    const MoveBuffer it = generateAll(b);
    const Color mover = b.sideToMove;
    std::vector<Move> legal;
    for (int i = 0; i < it.size(); ++i) {
        MoveBackup backup;
        b.doMove(it[i], backup);
        if (!b.isAttacked(mover, KING)) legal.push_back(it[i]);
        b.undoMove(backup);
    }
    return legal;
}

// The same in coordinate notation.
inline std::vector<std::string> legalMoveTexts(const Board& position) {
    std::vector<std::string> texts;
    for (const Move& m : legalMoves(position)) texts.push_back(m.toString());
    return texts;
}

inline bool isLegalMove(const Board& position, const std::string& text) {
    const std::vector<std::string> legal = legalMoveTexts(position);
    return std::find(legal.begin(), legal.end(), text) != legal.end();
}

// Plays the move with this text when it is legal on the board; false (and the board
// unchanged) otherwise.
inline bool playIfLegal(Board& board, const std::string& text) {
    for (const Move& m : legalMoves(board))
        if (m.toString() == text) {
            MoveBackup backup;
            board.doMove(m, backup);
            return true;
        }
    return false;
}

namespace detail {
// The recursion of forEachLegalPosition() below.
template <class Visit>
bool walkLegalTree(Board& board, int depth, std::vector<Move>& line, Visit& visit) {
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, Board&, const std::vector<Move>&, int>>)
        visit(board, std::as_const(line), depth);
    else if (!visit(board, std::as_const(line), depth))
        return false;
    if (depth <= 0) return true;
    const MoveBuffer it = generateAll(board);
    const Color mover = board.sideToMove;
    for (int i = 0; i < it.size(); ++i) {
        MoveBackup backup;
        board.doMove(it[i], backup);
        bool goOn = true;
        if (!board.isAttacked(mover, KING)) {
            line.push_back(it[i]);
            goOn = walkLegalTree(board, depth - 1, line, visit);
            line.pop_back();
        }
        board.undoMove(backup);
        if (!goOn) return false;
    }
    return true;
}
}  // namespace detail

// Walks the legal move tree of `board` `depth` plies deep, legality decided as
// legalMoves() decides it, and calls visit(board, line, depthLeft) at every position of
// it: the root first (an empty line, depthLeft == depth), every position before the
// ones below it, in generation order. `line` holds the moves from the root, depthLeft
// the plies still walked below. The visitor may make and take back moves but must leave
// the board as it found it; one that returns false stops the walk (a visitor that
// returns nothing never does). Returns false when stopped; the board is the root again
// either way.
template <class Visit>
bool forEachLegalPosition(Board& board, int depth, Visit&& visit) {
    std::vector<Move> line;
    return detail::walkLegalTree(board, depth, line, visit);
}

// Moves in coordinate notation, one space between them.
inline std::string lineText(const std::vector<Move>& line) {
    std::string text;
    for (const Move& m : line) {
        if (!text.empty()) text += ' ';
        text += m.toString();
    }
    return text;
}

inline bool sameWay(const CastlingWay& a, const CastlingWay& b) {
    return a.empty == b.empty && a.kingPath == b.kingPath && a.kingFlip == b.kingFlip && a.rookFlip == b.rookFlip &&
           a.keyChange == b.keyChange && a.fixedChange == b.fixedChange && a.king == b.king && a.rook == b.rook &&
           a.kingTo == b.kingTo && a.rookTo == b.rookTo && a.moveTo == b.moveTo;
}

// The first field in which two boards differ ("pieces [3]", "keyHistory at counter 7"),
// or an empty text when they agree. The key history is compared for the counters up to
// the move counter, as far back as the ring still holds them after up to 64 further
// plies were made and taken back (entries above the counter are leftovers and not part
// of the position); with `wholeHistory` false only at the move counter (a FEN read
// writes no older entries).
inline std::string boardDifference(const Board& a, const Board& b, bool wholeHistory = true) {
    auto at = [](const char* what, long long i) { return std::string(what) + " [" + std::to_string(i) + "]"; };
    if (a.key != b.key) return "key";
    for (int p = 0; p < 13; ++p)
        if (a.pieces[p] != b.pieces[p]) return at("pieces", p);
    for (int c = 0; c < 2; ++c) {
        if (a.castleRights[c] != b.castleRights[c]) return at("castleRights", c);
        if (a.castled[c] != b.castled[c]) return at("castled", c);
        if (a.colorPieces[c] != b.colorPieces[c]) return at("colorPieces", c);
    }
    if (a.enPassant != b.enPassant) return "enPassant";
    if (a.chess960 != b.chess960) return "chess960";
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side)
            if (!sameWay(a.castlingWays[c][side], b.castlingWays[c][side])) return at("castlingWays", 2 * c + side);
    if (a.sideToMove != b.sideToMove) return "sideToMove";
    for (int s = 0; s < 64; ++s)
        if (a.squares[s] != b.squares[s]) return at("squares", s);
    if (a.moveCounter != b.moveCounter) return "moveCounter";
    if (a.halfMoveClock != b.halfMoveClock) return "halfMoveClock";
    if (a.irreversibleAt != b.irreversibleAt) return "irreversibleAt";
    if (a.fixedPieceSum != b.fixedPieceSum) return "fixedPieceSum";
    const long long newest = a.moveCounter;
    const long long oldest =
        newest < 0 || !wholeHistory ? newest : std::max(0LL, newest - (Board::HISTORY_SIZE - 1 - 64));
    for (long long c = oldest; c <= newest; ++c)
        if (a.historyAt(int(c)) != b.historyAt(int(c))) return "keyHistory at counter " + std::to_string(c);
    return "";
}
