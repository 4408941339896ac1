// The legality decider against making each move and testing the king, at every node of
// move trees from the perft suite and from odd positions, and its answers, pins, checks
// and king steps on small positions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/legality.h"
#include "test_support.h"

namespace {

struct VerdictCounts {
    long illegal = 0, legal = 0, tested = 0;                       // the quick answers for captures
    long anyIllegal = 0, anyLegal = 0;                             // the quick answers for any move
    long decidedIllegal = 0, decidedLegal = 0, decidedTested = 0;  // decide()
    long freeMoves = 0;                                            // moves of the free pieces
};

// The own pieces pinned against the side's lowest king, found square by square: on each
// line out of the king the first piece is the side's own and the next one an enemy
// piece that slides along that line.
Bitboard pinsByWalking(const Board& board) {
    const Color us = board.sideToMove;
    const Bitboard kings = board.piecesOf(us, KING);
    if (!kings) return 0;
    const Square k = lowestSquare(kings);
    Bitboard pins = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const PieceType slider = df && dr ? BISHOP : ROOK;
            Square first = NO_SQUARE;
            for (int f = fileOf(k) + df, r = rankOf(k) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                const Piece p = board.squares[r * 8 + f];
                if (p == NO_PIECE) continue;
                if (first == NO_SQUARE) {
                    if (pieceColor[p] != us) break;
                    first = r * 8 + f;
                    continue;
                }
                if (pieceColor[p] != us && (pieceTypeOf[p] == slider || pieceTypeOf[p] == QUEEN)) pins |= bit(first);
                break;
            }
        }
    return pins;
}

bool isCastling(const Board& board, const Move& m) {
    return pieceTypeOf[board.squares[m.from]] == KING &&
           (m.from - m.to == 2 || m.to - m.from == 2 ||
            pieceColor[board.squares[m.to]] == pieceColor[board.squares[m.from]]);
}

// A pawn changing file onto an empty square.
bool isEnPassant(const Board& board, const Move& m) {
    return pieceTypeOf[board.squares[m.from]] == PAWN && board.squares[m.to] == NO_PIECE && ((m.from ^ m.to) & 7);
}

// At every node: each generated capture's quick answer, and each generated move's quick
// answer and decide()'s, where they give one, must be the answer of making the move and
// testing the king; decide() leaves to making only castling, en passant and the kings'
// moves of a side with several; every move of a free piece is legal; the pins are the
// ones found by walking the lines, and the one king's steps the legal ones.
void compareNode(Board& board, VerdictCounts& counts) {
    MoveBuffer captures;
    board.generateCaptures(captures, board.sideToMove);
    const Legality legality(board);
    const Color mover = board.sideToMove;
    for (int i = 0; i < captures.size(); ++i) {
        const Move& m = captures[i];
        const Legality::Verdict verdict = legality.ofCapture(m);
        MoveBackup backup;
        board.doCapture(m, backup);
        const bool legal = !board.isAttacked(mover, KING);
        board.undoCapture(backup);
        if (verdict == Legality::MAKE_AND_TEST) {
            ++counts.tested;
            continue;
        }
        ++(verdict == Legality::LEGAL ? counts.legal : counts.illegal);
        ASSERT_EQ(verdict == Legality::LEGAL, legal) << m.toString();
    }
    ASSERT_EQ(legality.pinnedPieces(), pinsByWalking(board));

    const MoveBuffer all = generateAll(board);
    const Bitboard pawns = board.piecesOf(mover, PAWN), kings = board.piecesOf(mover, KING);
    const bool oneKing = kings && !(kings & (kings - 1));
    ASSERT_EQ(legality.oneKing(), oneKing);
    const Bitboard freePieces = legality.freePieces();
    Bitboard legalSteps = 0;
    for (int i = 0; i < all.size(); ++i) {
        const Move& m = all[i];
        const Legality::Verdict quick = legality.ofAny(m, pawns), decided = legality.decide(m);
        const bool castling = isCastling(board, m), enPassant = isEnPassant(board, m);
        const bool fromKing = (kings & bit(m.from)) != 0;
        MoveBackup backup;
        board.doMove(m, backup);
        const bool legal = !board.isAttacked(mover, KING);
        if (quick != Legality::MAKE_AND_TEST) {
            ++(quick == Legality::LEGAL ? counts.anyLegal : counts.anyIllegal);
            EXPECT_EQ(quick == Legality::LEGAL, legal) << "any move " << m.toString();
        }
        if (decided == Legality::MAKE_AND_TEST) {
            ++counts.decidedTested;
            EXPECT_TRUE(castling || enPassant || (fromKing && !oneKing)) << "left to making: " << m.toString();
        } else {
            ++(decided == Legality::LEGAL ? counts.decidedLegal : counts.decidedIllegal);
            EXPECT_EQ(decided == Legality::LEGAL, legal) << "decided " << m.toString();
        }
        if (freePieces & bit(m.from)) {
            ++counts.freeMoves;
            EXPECT_TRUE(legal) << "a free piece's move " << m.toString();
        }
        if (fromKing && !castling && legal) legalSteps |= bit(m.to);
        board.undoMove(backup);
    }
    if (oneKing) {
        EXPECT_EQ(legality.kingSteps(), legalSteps);
    }
}

// The same in every position of the legal tree, `depth` plies deep; the first wrong
// answer ends the walk, with the line that led to it.
void compareTree(Board& board, int depth, VerdictCounts& counts) {
    forEachLegalPosition(board, depth, [&](Board& b, const std::vector<Move>& line, int) {
        compareNode(b, counts);
        if (!testing::Test::HasFailure()) return true;
        ADD_FAILURE() << "after " << (line.empty() ? "nothing (the root)" : lineText(line));
        return false;
    });
}

TEST(Legality, MatchesMakingTheMoveOnPerftTrees) {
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
        if (HasFailure()) return;
        ++positions;
    }
    ASSERT_GE(positions, 100);
    // The trees reach every answer: captures decided both ways and captures tested,
    // and decide() settling more than the quick answers do.
    EXPECT_GT(counts.illegal, 0);
    EXPECT_GT(counts.legal, 0);
    EXPECT_GT(counts.tested, 0);
    EXPECT_GT(counts.anyIllegal, 0);
    EXPECT_GT(counts.anyLegal, counts.legal);
    EXPECT_GT(counts.decidedIllegal, counts.anyIllegal);
    EXPECT_GT(counts.decidedLegal, counts.anyLegal);
    EXPECT_GT(counts.decidedTested, 0);
    EXPECT_GT(counts.freeMoves, 0);
}

// Positions the FEN reader accepts that no game reaches, and sharp tactical ones.
TEST(Legality, MatchesMakingTheMoveOnOddPositions) {
    const char* fens[] = {
        "8/8/8/3q4/8/3R4/8/r7 w - - 0 1",        // no white king
        "8/8/8/3q4/8/3R4/8/3K3k b - - 0 1",      // black to move, its king on h1 alone
        "k7/8/8/3q4/3R4/8/8/3K1K2 w - - 0 1",    // two white kings, the lower one pinned
        "k7/8/8/3q4/3R4/8/8/K2K4 w - - 0 1",     // two white kings, the higher one pinned
        "r6k/8/8/8/8/K7/8/K7 w - - 0 1",         // a king pinned against the lower one
        "8/8/8/8/3k4/3K4/8/8 w - - 0 1",         // kings side by side
        "4k3/8/8/2b5/8/4n3/3P4/r3K3 w - - 0 1",  // double check
        "4k3/8/8/8/8/3n4/8/3RK3 w - - 0 1",      // a knight's check: no block
        "4k3/8/8/8/1b6/8/3N4/4K2r w - - 0 1",    // in check, the blocker pinned
        "4k3/8/8/8/8/5p2/4r3/4K3 w - - 0 1",     // the checker guarded
        "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1",       // a pawn's check
        "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",     // a knight pinned against the king
        "4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1",     // a pawn pinned, capturing its pinner
        "4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1",     // a bishop pinned, taking the pinner
        "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1",     // a rook pinned on its file
        "4k3/8/8/8/K2Pp2r/8/8/8 w - e6 0 1",     // en passant along a pinned rank
        "4k3/8/8/3Pp3/8/1K6/8/8 w - e6 0 1",     // en passant with the king aside
        "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",     // en passant, nothing pinned
        "4k3/8/4P3/3Pp3/8/8/8/4K3 w - e6 0 1",   // en-passant square held by a white pawn
        "4k3/8/4n3/3P4/8/8/8/4K3 w - e6 0 1",    // en-passant square held by a black knight
        "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",      // en-passant square without a pawn beside
        "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",     // castling both ways
        "1r2k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1",     // castling across attacked squares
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
        if (HasFailure()) return;
    }
    EXPECT_GT(counts.illegal, 0);
    EXPECT_GT(counts.legal, 0);
    EXPECT_GT(counts.decidedIllegal, 0);
    EXPECT_GT(counts.decidedLegal, 0);
}

// The answers themselves on small positions, so that a decider that always said "make
// and test" would fail too: the quick answers for captures (ofCapture() and ofAny()
// agree on them), and decide()'s.
TEST(Legality, DecidesCapturesWithoutMaking) {
    struct Case {
        const char* fen;
        const char* move;
        Legality::Verdict quick, decided;
    } cases[] = {
        {"4k3/8/8/8/1b6/1p6/3N4/4K3 w - - 0 1", "d2b3", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // pinned
        {"4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1", "c3b4", Legality::MAKE_AND_TEST, Legality::LEGAL},  // takes the pinner
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", Legality::MAKE_AND_TEST, Legality::MAKE_AND_TEST},  // en passant
        {"4k3/8/8/8/1b2p3/8/3N1N2/4K3 w - - 0 1", "f2e4", Legality::LEGAL, Legality::LEGAL},
        {"4k3/8/8/8/4p3/8/4r3/4K3 w - - 0 1", "e1e2", Legality::MAKE_AND_TEST, Legality::LEGAL},    // king takes
        {"4k3/8/8/8/8/5p2/4r3/4K3 w - - 0 1", "e1e2", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // guarded
        {"4k3/8/8/8/4p3/8/5N2/r3K3 w - - 0 1", "f2e4", Legality::ILLEGAL, Legality::ILLEGAL},       // in check
        {"4k3/8/8/8/8/8/5N2/4K2r w - - 0 1", "f2h1", Legality::LEGAL, Legality::LEGAL},             // takes the checker
        {"4k3/8/8/8/8/3n4/8/3RK3 w - - 0 1", "d1d3", Legality::LEGAL, Legality::LEGAL},  // takes a knight checker
        {"4k3/8/8/8/8/5n2/5N2/r3K2r w - - 0 1", "f2h1", Legality::ILLEGAL, Legality::ILLEGAL},  // double check
        {"8/8/8/8/4p3/8/5N2/r7 w - - 0 1", "f2e4", Legality::LEGAL, Legality::LEGAL},           // no king
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        const Board board = boardFromFen(c.fen);
        Move m;
        ASSERT_TRUE(board.parseMove(c.move, m));
        const Legality legality(board);
        EXPECT_EQ(legality.ofCapture(m), c.quick);
        EXPECT_EQ(legality.ofAny(m, board.piecesOf(board.sideToMove, PAWN)), c.quick);
        EXPECT_EQ(legality.decide(m), c.decided);
    }
}

// Moves onto empty squares: the quick answer for any move, and decide()'s.
TEST(Legality, DecidesQuietMovesWithoutMaking) {
    struct Case {
        const char* fen;
        const char* move;
        Legality::Verdict quick, decided;
    } cases[] = {
        {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2f3", Legality::LEGAL, Legality::LEGAL},
        {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "d2f3", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // pinned
        {"4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1", "d3c4", Legality::MAKE_AND_TEST, Legality::LEGAL},    // along its line
        {"4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1", "d3e2", Legality::MAKE_AND_TEST, Legality::LEGAL},    // towards the king
        {"4k3/8/8/1q6/8/3B4/8/5K2 w - - 0 1", "d3e4", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // off its line
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", Legality::MAKE_AND_TEST, Legality::LEGAL},    // along its file
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", Legality::MAKE_AND_TEST, Legality::ILLEGAL},
        {"4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1", "c3c4", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // a pinned pawn
        {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", "d2b1", Legality::MAKE_AND_TEST, Legality::LEGAL},     // blocks
        {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", "d2f3", Legality::MAKE_AND_TEST, Legality::ILLEGAL},   // in check
        {"4k3/8/8/b7/8/8/2P5/4K3 w - - 0 1", "c2c3", Legality::MAKE_AND_TEST, Legality::LEGAL},     // a pawn blocks
        {"4k3/8/8/b7/8/8/2P5/4K3 w - - 0 1", "c2c4", Legality::MAKE_AND_TEST, Legality::ILLEGAL},
        {"4k3/8/8/8/8/3n4/8/3RK3 w - - 0 1", "d1d2", Legality::MAKE_AND_TEST, Legality::ILLEGAL},    // a knight's check
        {"4k3/8/8/8/1b6/8/3N4/4K2r w - - 0 1", "d2f1", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // a pinned blocker
        {"4k3/1P6/8/8/8/8/8/r3K3 w - - 0 1", "b7b8q", Legality::MAKE_AND_TEST, Legality::ILLEGAL},   // in check
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", Legality::MAKE_AND_TEST, Legality::MAKE_AND_TEST},  // en passant
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5d6", Legality::LEGAL, Legality::LEGAL},                  // a push
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", Legality::MAKE_AND_TEST, Legality::MAKE_AND_TEST},     // castling
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", Legality::MAKE_AND_TEST, Legality::LEGAL},              // king step
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1f1", Legality::MAKE_AND_TEST, Legality::ILLEGAL},  // along the check
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1e2", Legality::MAKE_AND_TEST, Legality::LEGAL},
        {"4k3/8/8/8/8/5n2/5N2/r3K2r w - - 0 1", "e1e2", Legality::MAKE_AND_TEST, Legality::LEGAL},  // double check
        {"4k3/8/8/8/8/5n2/5N2/r3K2r w - - 0 1", "e1d2", Legality::MAKE_AND_TEST, Legality::ILLEGAL},
        // next to the enemy king
        {"8/8/8/8/8/3k4/8/3K4 w - - 0 1", "d1d2", Legality::MAKE_AND_TEST, Legality::ILLEGAL},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", Legality::LEGAL, Legality::LEGAL},     // promotion
        {"8/8/8/8/8/8/3N4/r7 w - - 0 1", "d2f3", Legality::LEGAL, Legality::LEGAL},         // no king
        {"4k3/8/8/8/1b6/8/3N4/1K2K3 w - - 0 1", "d2f3", Legality::LEGAL, Legality::LEGAL},  // pinned to the higher king
        {"4k3/8/8/8/1b6/8/3N4/1K2K3 w - - 0 1", "e1f1", Legality::MAKE_AND_TEST, Legality::MAKE_AND_TEST},  // two kings
        // pinned to the lower king
        {"k7/8/8/3q4/3R4/8/8/3K1K2 w - - 0 1", "d4a4", Legality::MAKE_AND_TEST, Legality::ILLEGAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        const Board board = boardFromFen(c.fen);
        Move m;
        ASSERT_TRUE(board.parseMove(c.move, m));
        const Legality legality(board);
        EXPECT_EQ(legality.ofAny(m, board.piecesOf(board.sideToMove, PAWN)), c.quick);
        EXPECT_EQ(legality.decide(m), c.decided);
    }
}

// What the perft mode counts with: the pins, the squares that answer a check, the king's
// steps and the pieces whose every move is legal.
TEST(Legality, PinsChecksAndKingSteps) {
    struct Case {
        const char* fen;
        Bitboard pinned, evasions, kingSteps, freePieces;
    } cases[] = {
        {"4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", 0, ~Bitboard(0), squaresOf({"d1", "f1", "e2", "f2"}), squaresOf({"d2"})},
        {"4k3/4r3/8/b7/8/4R3/3BN3/4K3 w - - 0 1", squaresOf({"d2"}), ~Bitboard(0), squaresOf({"d1", "f1", "f2"}),
         squaresOf({"e2", "e3"})},  // pinned: the bishop, not the knight before the rook
        {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", 0, squaresOf({"a1", "b1", "c1", "d1"}), squaresOf({"e2", "f2"}), 0},
        {"4k3/8/8/8/8/3n4/8/3RK3 w - - 0 1", 0, squaresOf({"d3"}), squaresOf({"d2", "e2", "f1"}), 0},
        {"4k3/8/8/8/8/5n2/5N2/r3K2r w - - 0 1", 0, 0, squaresOf({"e2"}), 0},  // double check
        {"4k3/8/8/3Pp3/8/8/1N6/4K3 w - e6 0 1", 0, ~Bitboard(0), squaresOf({"d1", "f1", "d2", "e2", "f2"}),
         squaresOf({"b2"})},  // no pawn free while en passant may be possible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen);
        const Legality legality(board);
        EXPECT_EQ(legality.pinnedPieces(), c.pinned);
        EXPECT_EQ(legality.evasionSquares(), c.evasions);
        EXPECT_EQ(legality.kingSteps(), c.kingSteps);
        EXPECT_EQ(legality.freePieces(), c.freePieces);
    }
}

// A pinned piece's line: the whole line through the king and the piece, pinner and all.
TEST(Legality, PinLineRunsThroughTheKing) {
    struct Case {
        const char* fen;
        const char* piece;
        Bitboard line;
    } cases[] = {
        {"4k3/4r3/8/b7/8/4R3/3BN3/4K3 w - - 0 1", "d2", squaresOf({"d2", "c3", "b4", "a5"})},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2", squaresOf({"e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
        {"8/8/8/8/R2K1P1q/8/8/8 w - - 0 1", "f4", squaresOf({"a4", "b4", "c4", "e4", "f4", "g4", "h4"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen);
        const Legality legality(board);
        ASSERT_EQ(legality.pinnedPieces(), bit(sq(c.piece)));
        EXPECT_EQ(legality.pinLine(sq(c.piece)), c.line);
    }
}

}  // namespace
