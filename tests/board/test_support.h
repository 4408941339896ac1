// Helpers shared by the unit tests: drawing the key tables once, whole-board
// comparison and small move-list utilities.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "search/movelist.h"

// Seeds the generator and draws the key tables once per test binary; call it before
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

// Every field of two boards. The key history is compared for the counters up to the
// move counter, as far back as the ring still holds them after up to 64 further plies
// were made and taken back (entries above the counter are leftovers and not part of
// the position).
inline testing::AssertionResult sameBoard(const Board& a, const Board& b) {
    auto fail = [](const char* what) { return testing::AssertionFailure() << "boards differ in " << what; };
    if (a.key != b.key) return fail("key");
    for (int p = 0; p < 13; ++p)
        if (a.pieces[p] != b.pieces[p]) return fail("pieces") << " [" << p << "]";
    for (int c = 0; c < 2; ++c) {
        if (a.castleRights[c] != b.castleRights[c]) return fail("castleRights") << " [" << c << "]";
        if (a.castled[c] != b.castled[c]) return fail("castled") << " [" << c << "]";
        if (a.colorPieces[c] != b.colorPieces[c]) return fail("colorPieces") << " [" << c << "]";
    }
    if (a.enPassant != b.enPassant) return fail("enPassant");
    if (a.sideToMove != b.sideToMove) return fail("sideToMove");
    for (int s = 0; s < 64; ++s)
        if (a.squares[s] != b.squares[s]) return fail("squares") << " [" << s << "]";
    if (a.moveCounter != b.moveCounter) return fail("moveCounter");
    if (a.halfMoveClock != b.halfMoveClock) return fail("halfMoveClock");
    if (a.irreversibleAt != b.irreversibleAt) return fail("irreversibleAt");
    if (a.pawnsRegressed != b.pawnsRegressed) return fail("pawnsRegressed");
    const long long newest = a.moveCounter;
    const long long oldest = newest < 0 ? newest : std::max(0LL, newest - (Board::HISTORY_SIZE - 1 - 64));
    for (long long c = oldest; c <= newest; ++c)
        if (a.historyAt(int(c)) != b.historyAt(int(c))) return fail("keyHistory") << " at counter " << c;
    return testing::AssertionSuccess();
}

// Captures then non-captures of the side to move, in one list (as perft does).
inline MoveIterator generateAll(const Board& board) {
    MoveIterator it;
    board.generateCaptures(it, board.sideToMove);
    board.generateNonCaptures(it, board.sideToMove);
    return it;
}

inline std::vector<std::string> moveTexts(const MoveIterator& it) {
    std::vector<std::string> texts;
    for (int i = 0; i < it.count(); ++i) texts.push_back(it[i].toString());
    return texts;
}

// The generated move of the side to move with this text; the empty move (and a test
// failure) when there is none.
inline Move findMove(const Board& board, const std::string& text) {
    MoveIterator it = generateAll(board);
    for (int i = 0; i < it.count(); ++i)
        if (it[i].toString() == text) return it[i];
    ADD_FAILURE() << "no generated move " << text;
    return EMPTY_MOVE;
}

// Makes the generated move with this text; false (and nothing made) when there is none.
inline bool playMove(Board& board, const std::string& text, MoveBackup& backup) {
    const Move m = findMove(board, text);
    if (m.isEmpty()) return false;
    board.doMove(m, backup);
    return true;
}

inline Board boardFromFen(const std::string& fen) {
    ensureKeys();
    Board board;
    board.setFen(fen);
    return board;
}
