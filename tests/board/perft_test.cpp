// Legal move-tree counts against published tables, and the make/unmake properties that
// must hold at every node of whole trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/sanitized.h"
#include "board/board.h"
#include "test_support.h"

namespace {

struct PerftCase {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] is the count at depth d
};

// Lines of the form "FEN ;D1 n ;D2 n ...".
std::vector<PerftCase> readSuite(const std::string& path) {
    std::vector<PerftCase> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t semi = line.find(';');
        if (semi == std::string::npos) continue;
        PerftCase c;
        c.fen = line.substr(0, line.find_last_not_of(' ', semi - 1) + 1);
        std::istringstream fields(line.substr(semi));
        std::string depthTag;
        uint64_t count;
        while (fields >> depthTag >> count) c.counts.push_back(count);
        cases.push_back(c);
    }
    return cases;
}

// The legal tree as the search walks it: every pseudo-legal move is made, and followed
// when the mover's king is not attacked afterwards. Unlike perftCount() it decides no
// move's legality before making it and counts no leaf without making its move.
uint64_t perftByMaking(Board& board, int depth) {
    uint64_t leaves = 0;
    forEachLegalPosition(board, depth,
                         [&](const Board&, const std::vector<Move>&, int depthLeft) { leaves += depthLeft == 0; });
    return leaves;
}

// Both ways of walking the legal tree: the perft mode's own (pin-aware legality, bulk
// counting at the last ply) to depth 4, and the search's (make, then the attack test on
// the king) to depth 3.
TEST(Perft, SuiteMatchesPublishedCounts) {
    ensureKeys();
    const auto cases = readSuite(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/perftsuite.epd");
    ASSERT_GE(cases.size(), 100u);
    for (const PerftCase& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_GE(c.counts.size(), 3u);
        Board board;
        board.setFen(c.fen);
        for (int depth = 1; depth <= 4 && depth <= int(c.counts.size()); ++depth) {
            if (depth == 4 && c.counts[3] >= 2000000) break;
            EXPECT_EQ(perftCount(board, depth), c.counts[depth - 1]) << "depth " << depth;
            if (depth <= 3) {
                EXPECT_EQ(perftByMaking(board, depth), c.counts[depth - 1]) << "made, depth " << depth;
            }
        }
    }
}

// The published Chess960 table (480 positions, Shredder-FEN castling): the perft mode's
// walk to depth 4 (3 under a sanitizer) and the search's to depth 2.
TEST(Perft, Chess960SuiteMatchesPublishedCounts) {
    ensureKeys();
    const auto cases = readSuite(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/chess960.epd");
    ASSERT_EQ(cases.size(), 480u);
    const int deepest = SANITIZED_BUILD ? 3 : 4;
    for (const PerftCase& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_GE(c.counts.size(), size_t(deepest));
        Board board = boardFromFen(c.fen, true);
        for (int depth = 1; depth <= deepest; ++depth)
            EXPECT_EQ(perftCount(board, depth), c.counts[depth - 1]) << "depth " << depth;
        EXPECT_EQ(perftByMaking(board, 2), c.counts[1]) << "made, depth 2";
    }
}

// Chess960 castlings the table has few of, with counts from another engine: the king
// already on its target, the rook already on its target, the rook's target holding the
// king, king and rook swapping squares, a square only the rook crosses attacked (legal),
// and a rook that shields its king on the square it leaves (illegal), for either colour;
// then both colours with rights on both sides.
TEST(Perft, Chess960Castlings) {
    const PerftCase cases[] = {
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", {12, 53, 948, 5571}},       // king stays on g1
        {"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", {14, 63, 1125, 6672}},     // king stays on c1
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", {14, 47, 781, 4432}},      // rook stays on f1
        {"4k3/8/8/8/8/8/8/3RK3 w D - 0 1", {15, 52, 866, 4965}},      // rook stays on d1
        {"4k3/8/8/8/8/8/8/5K1R w H - 0 1", {14, 63, 1128, 6659}},     // rook to the king's f1
        {"4k3/8/8/8/8/8/8/R2K4 w A - 0 1", {15, 68, 1220, 7245}},     // rook to the king's d1
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {13, 58, 1033, 5689}},     // f1 and g1 swap
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", {14, 63, 1110, 6173}},     // c1 and d1 swap
        {"5rk1/8/8/8/8/8/8/6KR w H - 0 1", {10, 131, 1969, 29166}},   // f1 attacked
        {"4k3/8/8/8/8/8/b7/R5K1 w A - 0 1", {12, 124, 1931, 22614}},  // b1 attacked
        {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", {5, 57, 821, 12489}},      // a1 sees c1 past b1
        {"6kr/8/8/8/8/8/8/4K3 b h - 0 1", {12, 53, 948, 5571}},
        {"r2k4/8/8/8/8/8/8/4K3 b a - 0 1", {15, 68, 1220, 7245}},
        {"2rk4/8/8/8/8/8/8/4K3 b c - 0 1", {14, 63, 1110, 6173}},
        {"Rrk5/8/8/8/8/8/8/4K3 b b - 0 1", {5, 57, 821, 12489}},
        // Both sides castling both ways, rooks taken on their squares.
        {"rk2r3/pp3ppp/8/8/8/8/PP3PPP/RK2R3 w EAea - 0 1", {25, 580, 13343, 302698}},
        {"1r3kr1/8/8/8/8/8/8/1R3KR1 b GBgb - 0 1", {23, 439, 9836, 209468}},
    };
    for (const PerftCase& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = boardFromFen(c.fen, true);
        for (size_t d = 1; d <= c.counts.size(); ++d) {
            EXPECT_EQ(perftCount(board, int(d)), c.counts[d - 1]) << "depth " << d;
            EXPECT_EQ(perftByMaking(board, int(d)), c.counts[d - 1]) << "made, depth " << d;
        }
    }
}

// Well-known positions: castling both ways, en passant that exposes the king along the
// rank, under-promotions, promotion with capture, a mirrored pair.
TEST(Perft, StandardPositions) {
    const PerftCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
        // The position after 1. e4: the FEN's en-passant square is e3.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", {20, 600, 13160}},
    };
    for (const PerftCase& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = boardFromFen(c.fen);
        for (size_t d = 1; d <= c.counts.size(); ++d) {
            EXPECT_EQ(perftCount(board, int(d)), c.counts[d - 1]) << "depth " << d;
            EXPECT_EQ(perftByMaking(board, int(d)), c.counts[d - 1]) << "made, depth " << d;
        }
    }
}

// Positions the FEN reader accepts that no game reaches, and crowded ones: the perft
// mode's counting must agree with making every move, also where it gives up counting
// without the list (no king or several, more pieces than a list may hold moves for).
TEST(Perft, OddPositionsAgreeWithMakingEveryMove) {
    const char* fens[] = {
        "8/8/8/3q4/8/3R4/8/r7 w - - 0 1",             // no white king
        "k7/8/8/3q4/3R4/8/8/3K1K2 w - - 0 1",         // two white kings
        "8/8/8/8/3k4/3K4/8/8 w - - 0 1",              // kings side by side
        "4k3/8/8/2b5/8/4n3/3P4/r3K3 w - - 0 1",       // double check
        "Pk5P/8/8/8/8/8/8/pK5p w - - 0 1",            // pawns on the first and last ranks
        "pk5p/8/8/8/8/8/8/PK5P b - - 0 1",            // the same, black to move
        "KKKKKKKK/kkkkkkkk/8/8/8/8/8/8 w - - 0 1",    // a rank of kings each
        "4k3/8/8/8/K2Pp2r/8/8/8 w - e6 0 1",          // en passant along a pinned rank
        "QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/k6K w - - 0 1",  // more moves than a list holds
        "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
        "rnbqkbnr/1ppppppp/8/p7/1P6/8/P1PPPPPP/RNBQKBNR w KQkq - 0 1",
        "8/PPPPk3/8/8/8/8/4Kppp/8 w - - 0 1",  // promotions, with captures
        "4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1",   // a bishop pinned
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        for (int d = 1; d <= 3; ++d) EXPECT_EQ(perftCount(board, d), perftByMaking(board, d)) << "depth " << d;
    }
}

// At one node each pseudo-legal move and the null move are made and taken back: after
// making, the board must be consistent with an incremental key equal to the key from
// scratch and a key-history entry holding the new key with the mover's side part, and a
// move that is no en passant, promotes nothing and changes no castling right must reach
// the key that keyAfter() foretold; after taking back, the board must equal its copy
// from before. Returns the first failure, with its move path (`path`, the moves that led
// to the node, each after a space).
testing::AssertionResult checkMakeAndUnmake(Board& board, const std::string& path) {
    const Board before = board;
    MoveBuffer it = generateAll(board);
    for (int i = 0; i <= it.size(); ++i) {
        const bool isNull = i == it.size();
        const std::string here = path + " " + (isNull ? std::string("null") : it[i].toString());
        MoveBackup backup;
        const uint64_t foretold = isNull ? 0 : board.keyAfter(it[i]);
        if (isNull)
            board.doNullMove(backup);
        else
            board.doMove(it[i], backup);
        const bool keptRights = board.castleRights[WHITE] == before.castleRights[WHITE] &&
                                board.castleRights[BLACK] == before.castleRights[BLACK];
        // En passant: a pawn changing file onto an empty square.
        const bool enPassant = !isNull && pieceTypeOf[before.squares[it[i].from]] == PAWN &&
                               before.squares[it[i].to] == NO_PIECE && ((it[i].from ^ it[i].to) & 7) != 0;
        if (!isNull && !enPassant && it[i].promotion == NO_PIECE && keptRights && board.key != foretold)
            return testing::AssertionFailure() << "keyAfter() foretold another key for" << here;

        if (!board.isConsistent() || board.key != board.computeKey())
            return testing::AssertionFailure() << "inconsistent after" << here;
        if (board.sideToMove != (before.sideToMove ^ 1) || board.moveCounter != before.moveCounter + 1 ||
            board.historyAt(board.moveCounter) != (board.key ^ sideKey))
            return testing::AssertionFailure() << "side, counter or history wrong after" << here;
        if (isNull && (board.enPassant != NO_SQUARE || board.halfMoveClock != before.halfMoveClock))
            return testing::AssertionFailure() << "null move changed the wrong fields after" << here;

        if (isNull)
            board.undoNullMove(backup);
        else
            board.undoMove(backup);
        testing::AssertionResult same = sameBoard(before, board);
        if (!same) return same << " after taking back" << here;
    }
    return testing::AssertionSuccess();
}

// The node checks at every position of the legal tree whose moves reach `depth` plies.
testing::AssertionResult walk(Board& board, int depth) {
    testing::AssertionResult result = testing::AssertionSuccess();
    forEachLegalPosition(board, depth - 1, [&](Board& node, const std::vector<Move>& line, int) {
        result = checkMakeAndUnmake(node, line.empty() ? "" : " " + lineText(line));
        return bool(result);
    });
    return result;
}

TEST(PerftProperties, MakeUnmakeAndKeysHoldAcrossTrees) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        // En passant available at the root, for white and for black.
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        // Promotions and capturing promotions for both colours, rooks on their corners.
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 40",
    };
    // Chess960: king and rook swapping, either staying, inner rooks holding the rights.
    const char* chess960Fens[] = {
        "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1",
        "rk2r3/pp3ppp/8/8/8/8/PP3PPP/RK2R3 b EAea - 0 1",
        "2r1k1rr/pppppppp/8/8/8/8/PPPPPPPP/RR1K1R2 w Fbg - 0 1",
        "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1",
    };
    ensureKeys();
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        EXPECT_TRUE(walk(board, 3));
    }
    for (const char* fen : chess960Fens) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen, true);
        EXPECT_TRUE(walk(board, 3));
    }
}

}  // namespace
