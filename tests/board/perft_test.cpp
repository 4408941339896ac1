// Legal move-tree counts against published tables, and the make/unmake properties that
// must hold at every node of whole trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    ensureKeys();
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board;
        board.setFen(fen);
        EXPECT_TRUE(walk(board, 3));
    }
}

}  // namespace
