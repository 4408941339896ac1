// The board's self-check report, as the "test" command prints it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "test_support.h"

namespace {

struct Report {
    std::vector<std::string> diagram;
    std::vector<std::string> labels;
    std::vector<std::string> values;
};

// Runs Board::printTestReport() and splits its output into the diagram and the labelled lines.
Report runReport(Board& board) {
    std::ostringstream text;
    board.printTestReport(text);
    std::istringstream in(text.str());
    Report r;
    for (std::string line; std::getline(in, line);) {
        if (r.diagram.size() < 18)
            r.diagram.push_back(line);
        else {
            r.labels.push_back(line.substr(0, 13));
            r.values.push_back(line.size() > 13 ? line.substr(13) : "");
        }
    }
    return r;
}

// The checks every report must pass; `count` is the number of generated moves.
void expectReport(const Report& r, const Board& board, int moves) {
    const std::vector<std::string> labels = {"sideToMove:  ", "Key inc:     ", "Key gen:     ", "Time:        ",
                                             "Perft:       ", "MoveCounter: ", "NPS:         "};
    ASSERT_EQ(r.labels, labels);
    EXPECT_EQ(r.diagram.front(), std::string(34, '_'));
    EXPECT_EQ(r.values[0], std::to_string(board.sideToMove));
    EXPECT_EQ(r.values[1], std::to_string(board.key));
    EXPECT_EQ(r.values[2], r.values[1]);
    const long long count = 1000000LL * moves;
    EXPECT_EQ(r.values[4], std::to_string(count));
    EXPECT_EQ(r.values[5], std::to_string(board.moveCounter));
    // NPS is the count per second of the same interval that Time shows in whole
    // milliseconds, so it lies between the rates of Time and of Time + 1 ms.
    const long long time = std::stoll(r.values[3]);
    ASSERT_GE(time, 0);
    const long long nps = std::stoll(r.values[6]);
    EXPECT_GE(nps, count * 1000 / (time + 1)) << "time " << time;
    if (time > 0) {
        EXPECT_LE(nps, count * 1000 / time) << "time " << time;
    }
}

TEST(BoardReport, AfterFirstMoveFen) {
    const Board board0 = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    Board board = board0;
    const Report r = runReport(board);
    expectReport(r, board0, 20);
    EXPECT_EQ(r.values[0], "1");
    EXPECT_EQ(r.values[4], "20000000");
    EXPECT_EQ(r.values[5], "1");
    EXPECT_EQ(r.diagram[1], "8| r | n | b | q | k | b | n | r |");
    EXPECT_EQ(r.diagram[9], "4|   |   |   |   | P |   |   |   |");
    EXPECT_TRUE(sameBoard(board, board0));
}

TEST(BoardReport, AfterSeventeenMoves) {
    ensureKeys();
    Board board;
    board.loadMoves("c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 d1h5");
    const Board board0 = board;
    ASSERT_EQ(board.moveCounter, 18);
    ASSERT_EQ(board.castleRights[BLACK], QUEEN_SIDE);  // the knight took the rook on h8
    const Report r = runReport(board);
    expectReport(r, board0, generateAll(board0).size());
    EXPECT_EQ(r.values[5], "18");
    EXPECT_TRUE(sameBoard(board, board0));
}

}  // namespace
