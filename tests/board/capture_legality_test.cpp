// The capture legality shortcut against making each capture and testing the king, at
// every node of move trees from the perft suite and from odd positions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/capturelegality.h"
#include "test_support.h"

namespace {

struct VerdictCounts {
    long illegal = 0, legal = 0, tested = 0;
    long anyIllegal = 0, anyLegal = 0;  // the answers for any move
};

// Every generated capture of the side to move: the shortcut's answer, where it gives
// one, must be the answer of making the capture and testing the king; the same for the
// answer for any move on every generated move.
void compareNode(Board& board, VerdictCounts& counts) {
    MoveBuffer captures;
    board.generateCaptures(captures, board.sideToMove);
    const CaptureLegality legality(board);
    const Color mover = board.sideToMove;
    for (int i = 0; i < captures.size(); ++i) {
        const Move& m = captures[i];
        const CaptureLegality::Verdict verdict = legality.of(m);
        MoveBackup backup;
        board.doCapture(m, backup);
        const bool legal = !board.isAttacked(mover, KING);
        board.undoCapture(backup);
        if (verdict == CaptureLegality::MAKE_AND_TEST) {
            ++counts.tested;
            continue;
        }
        ++(verdict == CaptureLegality::LEGAL ? counts.legal : counts.illegal);
        ASSERT_EQ(verdict == CaptureLegality::LEGAL, legal) << m.toString();
    }
    // Every generated move, quiet ones too, by the answer for any move.
    const MoveBuffer all = generateAll(board);
    const Bitboard pawns = board.piecesOf(mover, PAWN);
    for (int i = 0; i < all.size(); ++i) {
        const CaptureLegality::Verdict verdict = legality.ofAny(all[i], pawns);
        MoveBackup backup;
        board.doMove(all[i], backup);
        const bool legal = !board.isAttacked(mover, KING);
        if (verdict != CaptureLegality::MAKE_AND_TEST) {
            ++(verdict == CaptureLegality::LEGAL ? counts.anyLegal : counts.anyIllegal);
            EXPECT_EQ(verdict == CaptureLegality::LEGAL, legal) << "any move " << all[i].toString();
        }
        board.undoMove(backup);
    }
}

// The same in every position that a legal move leads to, `depth` plies deep.
void compareTree(Board& board, int depth, VerdictCounts& counts) {
    forEachLegalPosition(board, depth, [&](Board& node, const std::vector<Move>& line, int) {
        compareNode(node, counts);
        if (!testing::Test::HasFatalFailure()) return true;
        if (!line.empty()) ADD_FAILURE() << "after " << lineText(line);
        return false;
    });
}

TEST(CaptureLegality, MatchesMakingTheMoveOnPerftTrees) {
    ensureKeys();
    std::ifstream in(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/perftsuite.epd");
    std::string line;
    VerdictCounts counts;
    int positions = 0;
    while (std::getline(in, line)) {
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find('/') == std::string::npos) continue;
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        compareTree(board, 3, counts);
        if (HasFatalFailure()) return;
        ++positions;
    }
    ASSERT_GE(positions, 100);
    // The trees reach every answer: captures decided both ways and captures tested.
    EXPECT_GT(counts.illegal, 0);
    EXPECT_GT(counts.legal, 0);
    EXPECT_GT(counts.tested, 0);
    EXPECT_GT(counts.anyIllegal, 0);
    EXPECT_GT(counts.anyLegal, counts.legal);
}

// Positions the FEN reader accepts that no game reaches, and sharp tactical ones.
TEST(CaptureLegality, MatchesMakingTheMoveOnOddPositions) {
    const char* fens[] = {
        "8/8/8/3q4/8/3R4/8/r7 w - - 0 1",        // no white king
        "8/8/8/3q4/8/3R4/8/3K3k b - - 0 1",      // black to move, its king on h1 alone
        "k7/8/8/3q4/3R4/8/8/3K1K2 w - - 0 1",    // two white kings, the lower one pinned
        "k7/8/8/3q4/3R4/8/8/K2K4 w - - 0 1",     // two white kings, the higher one pinned
        "8/8/8/8/3k4/3K4/8/8 w - - 0 1",         // kings side by side
        "4k3/8/8/2b5/8/4n3/3P4/r3K3 w - - 0 1",  // double check
        "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",     // a knight pinned against the king
        "4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1",     // a pawn pinned, capturing its pinner
        "4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1",     // a bishop pinned, taking the pinner
        "4k3/8/8/8/K2Pp2r/8/8/8 w - e6 0 1",     // en passant along a pinned rank
        "4k3/8/4P3/3Pp3/8/8/8/4K3 w - e6 0 1",   // en-passant square held by a white pawn
        "4k3/8/4n3/3P4/8/8/8/4K3 w - e6 0 1",    // en-passant square held by a black knight
        "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",      // en-passant square without a pawn beside
        "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 1",
        "Pk5P/8/8/8/8/8/8/pK5p w - - 0 1",          // pawns on the first and last ranks
        "KKKKKKKK/kkkkkkkk/8/8/8/8/8/8 w - - 0 1",  // a rank of kings each
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    };
    VerdictCounts counts;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        compareTree(board, 3, counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.illegal, 0);
    EXPECT_GT(counts.legal, 0);
}

// The answers themselves on small positions, so that a shortcut that always said
// "make and test" would fail too.
TEST(CaptureLegality, DecidesWithoutMaking) {
    struct Case {
        const char* fen;
        const char* move;
        CaptureLegality::Verdict verdict;
    } cases[] = {
        {"4k3/8/8/8/1b6/1p6/3N4/4K3 w - - 0 1", "d2b3", CaptureLegality::MAKE_AND_TEST},  // pinned
        {"4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1", "c3b4", CaptureLegality::MAKE_AND_TEST},    // takes the pinner
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", CaptureLegality::MAKE_AND_TEST},    // en passant
        {"4k3/8/8/8/1b2p3/8/3N1N2/4K3 w - - 0 1", "f2e4", CaptureLegality::LEGAL},
        {"4k3/8/8/8/4p3/8/4r3/4K3 w - - 0 1", "e1e2", CaptureLegality::MAKE_AND_TEST},  // king move
        {"4k3/8/8/8/4p3/8/5N2/r3K3 w - - 0 1", "f2e4", CaptureLegality::ILLEGAL},       // in check
        {"4k3/8/8/8/8/8/5N2/4K2r w - - 0 1", "f2h1", CaptureLegality::LEGAL},           // takes the checker
        {"4k3/8/8/8/8/5n2/5N2/r3K2r w - - 0 1", "f2h1", CaptureLegality::ILLEGAL},      // double check
        {"8/8/8/8/4p3/8/5N2/r7 w - - 0 1", "f2e4", CaptureLegality::LEGAL},             // no king
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        const Board board = boardFromFen(c.fen);
        Move m;
        ASSERT_TRUE(board.parseMove(c.move, m));
        EXPECT_EQ(CaptureLegality(board).of(m), c.verdict);
        EXPECT_EQ(CaptureLegality(board).ofAny(m, board.piecesOf(board.sideToMove, PAWN)), c.verdict);
    }
}

// Moves onto empty squares, by the answer for any move.
TEST(CaptureLegality, DecidesQuietMovesWithoutMaking) {
    struct Case {
        const char* fen;
        const char* move;
        CaptureLegality::Verdict verdict;
    } cases[] = {
        {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2f3", CaptureLegality::LEGAL},
        {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "d2f3", CaptureLegality::MAKE_AND_TEST},  // pinned
        {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", "d2b1", CaptureLegality::MAKE_AND_TEST},   // in check: may block
        {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", "d2f3", CaptureLegality::MAKE_AND_TEST},   // in check
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", CaptureLegality::MAKE_AND_TEST},  // en passant
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5d6", CaptureLegality::LEGAL},          // a push
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", CaptureLegality::MAKE_AND_TEST},     // castling
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", CaptureLegality::MAKE_AND_TEST},      // king move
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", CaptureLegality::LEGAL},           // promotion
        {"8/8/8/8/8/8/3N4/r7 w - - 0 1", "d2f3", CaptureLegality::LEGAL},               // no king
        {"4k3/8/8/8/1b6/8/3N4/1K2K3 w - - 0 1", "d2f3", CaptureLegality::LEGAL},        // pinned to the higher king
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        const Board board = boardFromFen(c.fen);
        Move m;
        ASSERT_TRUE(board.parseMove(c.move, m));
        EXPECT_EQ(CaptureLegality(board).ofAny(m, board.piecesOf(board.sideToMove, PAWN)), c.verdict);
    }
}

}  // namespace
