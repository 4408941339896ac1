// Helpers of the unit tests on top of the shared board helpers: the board comparison
// as a test result, and small move-list utilities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/board_support.h"
#include "board/board.h"
#include "board/movebuffer.h"

// Every field of two boards (see boardDifference()).
inline testing::AssertionResult sameBoard(const Board& a, const Board& b) {
    const std::string difference = boardDifference(a, b);
    if (difference.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "boards differ in " << difference;
}

inline std::vector<std::string> moveTexts(const MoveBuffer& it) {
    std::vector<std::string> texts;
    for (int i = 0; i < it.size(); ++i) texts.push_back(it[i].toString());
    return texts;
}

// The generated move of the side to move with this text; the empty move (and a test
// failure) when there is none.
inline Move findMove(const Board& board, const std::string& text) {
    MoveBuffer it = generateAll(board);
    for (int i = 0; i < it.size(); ++i)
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
