// Move generation: the order of the moves, their types, and the list capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board.h"
#include "test_support.h"

namespace {

// "text/type" for every move of a list, e.g. "e4d5/2".
std::vector<std::string> typed(const MoveBuffer& it) {
    std::vector<std::string> out;
    for (int i = 0; i < it.size(); ++i) out.push_back(it[i].toString() + "/" + std::to_string(it[i].type));
    return out;
}

MoveBuffer captures(const Board& board, Color c) {
    MoveBuffer it;
    board.generateCaptures(it, c);
    return it;
}

MoveBuffer nonCaptures(const Board& board, Color c) {
    MoveBuffer it;
    board.generateNonCaptures(it, c);
    return it;
}

bool containsText(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

TEST(BoardMoveGen, StartPositionOrder) {
    ensureKeys();
    const Board board;
    EXPECT_EQ(captures(board, WHITE).size(), 0);
    const MoveBuffer it = nonCaptures(board, WHITE);
    const std::vector<std::string> expected = {
        "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
        "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3",
    };
    EXPECT_EQ(moveTexts(it), expected);
    for (int i = 0; i < it.size(); ++i) {
        EXPECT_EQ(it[i].type, QUIET);
        EXPECT_EQ(it[i].score, -32000);
        EXPECT_EQ(it[i].promotion, NO_PIECE);
    }
    // Black's moves from the same position, although white is to move.
    // For black the lower square, the double step, comes first.
    EXPECT_EQ(moveTexts(nonCaptures(board, BLACK)).front(), "a7a5");
    EXPECT_EQ(moveTexts(nonCaptures(board, BLACK)).back(), "g8h6");
}

TEST(BoardMoveGen, EnPassant) {
    const Board afterE4 = boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(captures(afterE4, BLACK).size(), 0);

    ensureKeys();
    Board board;
    board.loadMoves("e2e4 d7d5 e4e5 f7f5");
    EXPECT_EQ(typed(captures(board, WHITE)), std::vector<std::string>{"e5f6/9"});
    EXPECT_TRUE(containsText(moveTexts(nonCaptures(board, WHITE)), "e5e6"));
    // Black's en-passant capture, from a pawn on either side.
    const Board black = boardFromFen("4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(typed(captures(black, BLACK)), (std::vector<std::string>{"d4e3/9", "f4e3/9"}));
    // Without an en-passant square the same pawns capture nothing.
    EXPECT_EQ(captures(boardFromFen("4k3/8/8/8/3pPp2/8/8/4K3 b - - 0 1"), BLACK).size(), 0);
}

TEST(BoardMoveGen, CaptureKinds) {
    struct Case {
        const char* fen;
        std::vector<std::string> captures;
    } cases[] = {
        {"4k3/8/8/3n1p2/4P3/8/8/4K3 w - - 0 1", {"e4d5/2", "e4f5/5"}},
        // Knight takes bishop (good), bishop takes knight (bad: 318 < 325), queen takes queen.
        {"4k3/8/8/8/8/2b5/8/1N2K3 w - - 0 1", {"b1c3/2"}},
        {"4k3/8/8/8/8/2n5/8/B3K3 w - - 0 1", {"a1c3/9"}},
        {"4k3/8/8/8/8/8/3q4/3QK3 w - - 0 1", {"d1d2/5", "e1d2/9"}},  // a king is worth more than a queen
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", {"e1d2/9"}},
        {"4k3/8/8/8/8/8/3r4/3RK3 w - - 0 1", {"d1d2/5", "e1d2/9"}},
        {"4k3/8/8/8/2p1p3/1P1P1P2/8/4K3 w - - 0 1", {"b3c4/5", "d3c4/5", "d3e4/5", "f3e4/5"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed(captures(boardFromFen(c.fen), WHITE)), c.captures) << c.fen;
    }
}

TEST(BoardMoveGen, CapturesGoByPieceKindThenSquare) {
    // Pawn, knight, bishop, rook, queen, king; each piece's targets lowest square first.
    const Board board = boardFromFen("4k3/r7/8/8/8/2nb1p1p/1P4p1/RB1Q2NK w - - 0 1");
    EXPECT_EQ(typed(captures(board, WHITE)), (std::vector<std::string>{"b2c3/2", "g1f3/9", "g1h3/9", "b1d3/5", "a1a7/5",
                                                                       "d1d3/9", "d1f3/9", "h1g2/9"}));
}

TEST(BoardMoveGen, Promotions) {
    const Board white = boardFromFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(typed(captures(white, WHITE)), (std::vector<std::string>{"b7a8q/3", "b7a8r/3", "b7a8b/3", "b7a8n/3"}));
    const MoveBuffer pushes = nonCaptures(white, WHITE);
    const std::vector<std::string> pushTexts = typed(pushes);
    ASSERT_GE(pushTexts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(pushTexts.begin(), pushTexts.begin() + 4),
              (std::vector<std::string>{"b7b8q/4", "b7b8r/4", "b7b8b/4", "b7b8n/4"}));
    const Piece whitePromotions[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pushes[i].promotion, whitePromotions[i]);

    const Board black = boardFromFen("4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1");
    const MoveBuffer blackCaptures = captures(black, BLACK);
    EXPECT_EQ(typed(blackCaptures), (std::vector<std::string>{"b2a1q/3", "b2a1r/3", "b2a1b/3", "b2a1n/3"}));
    const Piece blackPromotions[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blackCaptures[i].promotion, blackPromotions[i]);
    EXPECT_EQ(typed(nonCaptures(black, BLACK))[0], "b2b1q/4");
    // A blocked pawn on its seventh rank has no promotion push.
    EXPECT_FALSE(
        containsText(moveTexts(nonCaptures(boardFromFen("1n2k3/1P6/8/8/8/8/8/4K3 w - - 0 1"), WHITE)), "b7b8q"));
}

TEST(BoardMoveGen, PawnPushes) {
    struct Case {
        const char* fen;
        Color color;
        std::vector<std::string> pushes;  // the pawn moves among the non-captures
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/K7 w - - 0 1", WHITE, {"e2e3", "e2e4"}},
        {"4k3/8/8/8/8/4n3/4P3/K7 w - - 0 1", WHITE, {}},
        {"4k3/8/8/8/8/4N3/4P3/K7 w - - 0 1", WHITE, {}},
        {"4k3/8/8/8/4p3/8/4P3/K7 w - - 0 1", WHITE, {"e2e3"}},
        {"4k3/8/8/8/8/8/8/K3P3 w - - 0 1", WHITE, {"e1e2"}},  // no double step from rank 1
        {"4k3/8/8/8/8/4P3/8/K7 w - - 0 1", WHITE, {"e3e4"}},
        {"k7/4p3/8/8/8/8/8/4K3 b - - 0 1", BLACK, {"e7e5", "e7e6"}},  // lowest target first
        {"k7/4p3/4N3/8/8/8/8/4K3 b - - 0 1", BLACK, {}},
        {"k7/4p3/8/4N3/8/8/8/4K3 b - - 0 1", BLACK, {"e7e6"}},
    };
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        const MoveBuffer it = nonCaptures(board, c.color);
        std::vector<std::string> pushes;
        for (int i = 0; i < it.size(); ++i)
            if (pieceTypeOf[board.squares[it[i].from]] == PAWN) pushes.push_back(it[i].toString());
        EXPECT_EQ(pushes, c.pushes) << c.fen;
    }
}

// A list with less room than the most pawn pushes a side can have takes the pushes one
// pawn at a time: the same moves in the same order as into an empty list, and with too
// little room the first of them, never more than the list holds.
TEST(BoardMoveGen, PawnPushesIntoANearlyFullList) {
    const struct {
        const char* fen;
        Color color;
    } cases[] = {
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", WHITE},
        {"4k3/pppppppp/8/8/8/8/8/4K3 b - - 0 1", BLACK},
        // Double steps blocked on the first or the second square, promotions, both colours.
        {"n3k3/PP4P1/8/2p5/4p3/1N1n4/1pPPP2p/4K2N w - - 0 1", WHITE},
        {"n3k3/PP4P1/8/2p5/4p3/1N1n4/1pPPP2p/4K2N b - - 0 1", BLACK},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen);
        const MoveBuffer roomy = nonCaptures(board, c.color);
        ASSERT_GT(roomy.size(), 0);
        // 127 free records: one fewer than the most pushes, so the slow path runs.
        for (const int room : {127, roomy.size(), 3}) {
            MoveBuffer nearlyFull;
            for (int i = 0; i < MAX_MOVES - room; ++i) nearlyFull.add(Move(0, 1, NO_PIECE, QUIET, -1));
            board.generateNonCaptures(nearlyFull, c.color);
            const int kept = std::min(room, roomy.size());
            ASSERT_EQ(nearlyFull.size(), MAX_MOVES - room + kept) << "room " << room;
            for (int i = 0; i < kept; ++i) {
                const Move& m = nearlyFull[MAX_MOVES - room + i];
                EXPECT_TRUE(m.sameAs(roomy[i]) && m.type == roomy[i].type)
                    << "room " << room << ", move " << i << ": " << m.toString() << " instead of "
                    << roomy[i].toString();
            }
        }
    }
}

TEST(BoardMoveGen, CastlingComesLastKingSideFirst) {
    const Board white = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    auto texts = moveTexts(nonCaptures(white, WHITE));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "e1g1");
    EXPECT_EQ(texts.back(), "e1c1");
    // The king's own steps come just before.
    EXPECT_EQ(texts[texts.size() - 3], "e1f2");
    const Board black = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    texts = moveTexts(nonCaptures(black, BLACK));
    EXPECT_EQ(texts[texts.size() - 2], "e8g8");
    EXPECT_EQ(texts.back(), "e8c8");
}

// More pseudo-legal moves than a list holds when captures and non-captures go into one
// list: the list fills up and keeps the first moves.
TEST(BoardMoveGen, FullListIsNeverOverrun) {
    const Board board = boardFromFen("QQQQQQQk/Q6Q/Q6Q/Q6Q/q1Q4Q/Q6Q/qQ5Q/KQnQQQQQ w - - 0 1");
    const MoveBuffer taking = captures(board, WHITE);
    const MoveBuffer quiet = nonCaptures(board, WHITE);
    ASSERT_LT(taking.size(), MAX_MOVES);
    ASSERT_LT(quiet.size(), MAX_MOVES);
    ASSERT_GT(taking.size() + quiet.size(), MAX_MOVES);
    const MoveBuffer all = generateAll(board);
    ASSERT_EQ(all.size(), MAX_MOVES);
    for (int i = 0; i < MAX_MOVES; ++i) {
        const Move& expected = i < taking.size() ? taking[i] : quiet[i - taking.size()];
        ASSERT_TRUE(all[i].sameAs(expected)) << i;
    }
    // A further move is dropped too.
    MoveBuffer full = all;
    full.add(EMPTY_MOVE);
    EXPECT_EQ(full.size(), MAX_MOVES);
}

}  // namespace
